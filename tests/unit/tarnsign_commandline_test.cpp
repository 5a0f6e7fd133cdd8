/*
 * Tests CommandLine::parse on argument lists that leave out the program name, and the filepath
 * functions that map input files to signed output paths. Parsing yields one CommandLine holding
 * the command and its options, and any mistake throws UsageError. The path tests cover naming
 * beside the input or inside an output folder, and refusing with std::invalid_argument any set of
 * outputs that would overwrite an input or each other.
 */
#include <gtest/gtest.h>

#include "commandline.h"
#include "filepath.h"
#include "tempdir.h"

namespace {

// Turns a braced list of literals into the vector that parse takes.
std::vector<std::string> words(std::initializer_list<const char*> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

// Options and positional files may be mixed in any order. A repeated --aki adds to the list in
// order, -o sets the output folder, and --stdio selects standard streams.
TEST(TarnSignCommandLine, SignWithEveryOption) {
    const CommandLine line = CommandLine::parse(words(
        {"sign", "--name",  "Sam",       "--email",        "s@x",        "--abn",  "1",     "--aki",
         "aa",   "--aki",   "bb",        "--algorithm",    "RSA_SHA512", "a.xml",  "b.xml", "-o",
         "out",  "--stdio", "--verbose", "--idle-timeout", "5000",       "--host", "/opt/h"}));
    EXPECT_EQ(line.command, CommandLine::Command::sign);
    EXPECT_EQ(line.name, "Sam");
    EXPECT_EQ(line.email, "s@x");
    EXPECT_EQ(line.abn, "1");
    EXPECT_EQ(line.akis, words({"aa", "bb"}));
    EXPECT_EQ(line.algorithm, "RSA_SHA512");
    EXPECT_EQ(line.files, words({"a.xml", "b.xml"}));
    EXPECT_EQ(line.outputFolder, "out");
    EXPECT_EQ(line.transport, CommandLine::Transport::standardStreams);
    EXPECT_TRUE(line.verbose);
    EXPECT_EQ(line.idleTimeoutMs, 5000);
    EXPECT_EQ(line.hostPath, "/opt/h");
}

// hasUserDetails becomes true once any user-detail option, such as --aki, is given; an empty list
// gives the help command.
TEST(TarnSignCommandLine, VersionWithAndWithoutUserDetails) {
    EXPECT_FALSE(CommandLine::parse(words({"version"})).hasUserDetails());
    EXPECT_TRUE(CommandLine::parse(words({"version", "--aki", "aa"})).hasUserDetails());
    EXPECT_EQ(CommandLine::parse(words({"version", "--named-pipes"})).transport,
              CommandLine::Transport::namedPipes);
    EXPECT_EQ(CommandLine::parse(words({})).command, CommandLine::Command::help);
}

// Without --system, systemWide is false and nativePath stays empty; --root and --native are
// accepted only together with --system.
TEST(TarnSignCommandLine, BrowserManifestCommands) {
    const CommandLine user = CommandLine::parse(words({"install-browser"}));
    EXPECT_EQ(user.command, CommandLine::Command::installBrowser);
    EXPECT_FALSE(user.systemWide);
    EXPECT_EQ(user.nativePath, "");
    const CommandLine system = CommandLine::parse(
        words({"install-browser", "--system", "--root", "/tmp/r", "--native", "/opt/n"}));
    EXPECT_TRUE(system.systemWide);
    EXPECT_EQ(system.root, "/tmp/r");
    EXPECT_EQ(system.nativePath, "/opt/n");
    EXPECT_EQ(CommandLine::parse(words({"uninstall-browser", "--system"})).command,
              CommandLine::Command::uninstallBrowser);
}

// The rows cover an unknown command, sign without --aki or without files, an option missing its
// value, an unknown option, a file given to version, the RSA_SHA1 algorithm, raw with two files, a
// non-numeric or negative idle timeout, --system on version, and a stray word after
// install-browser.
TEST(TarnSignCommandLine, MistakesAreUsageErrors) {
    const std::vector<std::vector<std::string>> rows = {
        words({"frobnicate"}),
        words({"sign", "--name", "n", "--email", "e", "--abn", "a", "x.xml"}),       // no --aki
        words({"sign", "--name", "n", "--email", "e", "--abn", "a", "--aki", "k"}),  // no file
        words({"version", "--name"}),                                                // no value
        words({"version", "--bogus"}),
        words({"version", "file.xml"}),
        words({"version", "--algorithm", "RSA_SHA1"}),
        words({"raw", "a.json", "b.json"}),
        words({"version", "--idle-timeout", "soon"}),
        words({"version", "--idle-timeout", "-5"}),
        words({"version", "--system"}),
        words({"install-browser", "--root", "/tmp/r"}),  // --root without --system
        words({"uninstall-browser", "--native", "/opt/n"}),
        words({"install-browser", "extra"}),
    };
    for (const auto& row : rows) {
        std::string joined;
        // The joined words identify the failing row.
        for (const auto& w : row) joined += w + " ";
        EXPECT_THROW(CommandLine::parse(row), UsageError) << joined;
    }
}

// Without a folder, ".signed" goes before the last extension, or at the end when there is none:
// "docs/a.xml" becomes "docs/a.signed.xml". With a folder, the file keeps its own name there:
// "out/a.xml".
TEST(TarnSignFilePath, SignedOutputGoesBesideTheInputOrIntoTheFolder) {
    const struct {
        const char* input;
        const char* folder;
        const char* expected;
    } rows[] = {
        {"docs/a.xml", "", "docs/a.signed.xml"},  {"a.xml", "", "a.signed.xml"},
        {"docs/noext", "", "docs/noext.signed"},  {"docs/a.xml", "out", "out/a.xml"},
        {"/abs/b.xml", "/tmp/o", "/tmp/o/b.xml"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(filepath::signedOutputPath(row.input, row.folder), row.expected) << row.input;
    }
}

}  // namespace

namespace {

// A signed copy never replaces its input, and two copies never share one file.
TEST(TarnSignFilePath, OutputsThatWouldLoseDataAreRefused) {
    // Real files let paths that differ only by "." be recognised as the same.
    TempDir folder("tarn-cli-paths");
    writeFile(folder.file("a.xml"), "<a/>");
    writeFile(folder.file("b.xml"), "<b/>");
    const std::string other = folder.file("other");
    // Refused cases: an output folder equal to the inputs' folder, also written with "/.", would
    // overwrite the input; the same input twice into one folder collides; "a.xml" and "./a.xml"
    // with no folder name the same signed file. Distinct inputs into another folder are accepted.
    const struct {
        std::vector<std::string> inputs;
        std::string outputFolder;
        bool refused;
    } rows[] = {
        {{folder.file("a.xml")}, "", false},
        {{folder.file("a.xml"), folder.file("b.xml")}, other, false},
        {{folder.file("a.xml")}, folder.path(), true},
        {{folder.file("a.xml")}, folder.path() + "/.", true},
        {{folder.file("a.xml"), folder.file("a.xml")}, other, true},
        {{folder.file("a.xml"), folder.path() + "/./a.xml"}, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.inputs.front() + " -> '" + row.outputFolder + "'");
        if (row.refused) {
            EXPECT_THROW(filepath::signedOutputPaths(row.inputs, row.outputFolder),
                         std::invalid_argument);
        } else {
            // On success there is one output path per input.
            EXPECT_EQ(filepath::signedOutputPaths(row.inputs, row.outputFolder).size(),
                      row.inputs.size());
        }
    }
}

}  // namespace
