/*
 * Sets up log4cplus for the host. initialise starts the library quietly and attaches a
 * LogFileAppender for the log file in the profile folder at INFO level. applyLoggingSettings, run
 * for each request, picks verbose mode, deletes the file and starts a new one when it exceeds that
 * mode's limit, and sets the root level. The file's appender is found by its fixed name, so
 * configureFileLogging and detachLogFile each replace whatever appender holds that name.
 */
#include "loggingsetup.h"

#include <log4cplus/helpers/loglog.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>
#include <log4cplus/nullappender.h>

#include <memory>

#include "logfile.h"
#include "logfileappender.h"
#include "systeminfo.h"

namespace {

const char* const appenderName = "TARNSigning";
const char* const logFileName = "tarn-signing.log";
const char* const linePattern = "%D{%d-%m-%Y %H:%M:%S.%q} [%i] %-5p %c - %m%n";
const char* const verboseVariable = "TARN_VERBOSE_LOGGING";

bool verboseModeFor(const std::string& verbose) {
    // A non-empty request text decides alone: "OFF" means normal mode even when the environment
    // variable says "ON". Only an empty text falls back to the variable.
    if (!verbose.empty()) return verbose == "ON";
    const auto fromEnvironment = systeminfo::environmentVariable(verboseVariable);
    return fromEnvironment && *fromEnvironment == "ON";
}

}  // namespace

std::string LoggingSetup::getLogFilePath() {
    const std::string folder = systeminfo::profileFolder();
    if (folder.empty()) return std::string();
    return systeminfo::joinPath(folder, logFileName);
}

void LoggingSetup::initialise() {
    // The library stays initialised until the process ends.
    static log4cplus::Initializer libraryInitializer;
    // The library's own complaints (an unwritable log file, say) would go to standard
    // error, which a parent may have joined to the response stream.
    log4cplus::helpers::LogLog::getLogLog()->setQuietMode(true);
    const std::string path = getLogFilePath();
    if (path.empty()) return;
    configureFileLogging(path);
    log4cplus::Logger::getRoot().setLogLevel(log4cplus::INFO_LOG_LEVEL);
}

void LoggingSetup::configureFileLogging(const std::string& path) {
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    // Removing the appender by name first means repeated calls leave only one appender under it.
    if (root.getAppender(appenderName)) root.removeAppender(appenderName);
    std::unique_ptr<LogFile> file = LogFile::open(path);
    if (!file) return;  // no log, as when the profile folder is unavailable
    // The shared pointer owns the appender, and the root logger keeps it alive.
    log4cplus::SharedAppenderPtr appender(new LogFileAppender(std::move(file)));
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>(linePattern));
    appender->setName(appenderName);
    root.addAppender(appender);
}

// Drops the file's appender so that the file is released before it is removed, and leaves a
// NullAppender under the same name; configureFileLogging later removes that placeholder by name.
void LoggingSetup::detachLogFile() {
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    if (!root.getAppender(appenderName)) return;
    root.removeAppender(appenderName);
    log4cplus::SharedAppenderPtr placeholder(new log4cplus::NullAppender());
    placeholder->setName(appenderName);
    root.addAppender(placeholder);
}

void LoggingSetup::applyLoggingSettings(const std::string& verbose) {
    const bool verboseMode = verboseModeFor(verbose);
    const std::string path = getLogFilePath();
    if (!path.empty()) {
        const auto size = systeminfo::fileSize(path);
        const std::uint64_t limit = verboseMode ? verboseSizeLimit : normalSizeLimit;
        // In normal mode a 20000-byte file is over the 18000 limit, so it is deleted and reopened
        // empty; in verbose mode the same file stays until it passes 594000. A file whose size is
        // unknown is kept.
        if (size && *size > limit) {
            detachLogFile();
            systeminfo::removeFile(path);
            configureFileLogging(path);
        }
    }
    // In verbose mode, the DEBUG level lets sendMessage's line carrying the full response body
    // through.
    log4cplus::Logger::getRoot().setLogLevel(verboseMode ? log4cplus::DEBUG_LOG_LEVEL
                                                         : log4cplus::INFO_LOG_LEVEL);
}
