// The plug-in DLL's resources: the version block, the manifest and the type library it carries.
#include <gtest/gtest.h>
#include <windows.h>
// The COM declarations need the types of <windows.h>.
#include <oleauto.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comptr.h"
#include "tarnsigningpluginie.h"

namespace {

std::string dllPath() {
    // Unset reads as empty, which SetUp turns into a failure.
    const char* path = std::getenv("TARN_PLUGIN_DLL");
    return path != nullptr ? path : "";
}

// Widens byte by byte, which keeps ASCII paths intact; no code page conversion is done for other
// bytes.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class PluginResources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dllPath().empty()) << "TARN_PLUGIN_DLL names the DLL";
        // Loaded as a data file, so its resources can be read but none of its code runs, DllMain
        // included.
        module = LoadLibraryExA(dllPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        // SetUp may stop at a failed assertion with module still null, so only a loaded module is
        // freed.
        if (module != nullptr) FreeLibrary(module);
    }

    // A resource's bytes in US English, or none.
    std::string resource(LPCSTR type, LPCSTR name) const {
        HRSRC found =
            FindResourceExA(module, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (found == nullptr) return std::string();
        HGLOBAL loaded = LoadResource(module, found);
        // The bytes are copied into the returned string, so they stay valid after TearDown frees
        // the module.
        const char* data = static_cast<const char*>(LockResource(loaded));
        return std::string(data, SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

TEST_F(PluginResources, VersionIs1_0_13_107WithItsNamesInUsEnglish) {
    DWORD unused = 0;
    // The version block is read from the file by path, apart from the module loaded in SetUp.
    const DWORD size = GetFileVersionInfoSizeA(dllPath().c_str(), &unused);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(dllPath().c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    // 13.107 packs as (13 << 16) | 107, which is 852075.
    EXPECT_EQ(fixed->dwFileVersionLS, (13u << 16) | 107u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, (13u << 16) | 107u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The translation table must hold exactly one pair of WORDs: a language and a code page.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    // 0x0409 is US English and 1252 is the Western code page, 0x04e4. Together they make the
    // string-table name 040904e4 used below.
    EXPECT_EQ(translation[1], 1252);

    const struct {
        const char* name;
        const char* value;
    } strings[] = {
        {"FileVersion", "1.0.13.107"},
        {"ProductVersion", "1.0.13.107"},
        {"InternalName", "tarn-signing-plugin-ie.dll"},
        {"OriginalFilename", "tarn-signing-plugin-ie.dll"},
    };
    for (const auto& entry : strings) {
        char* text = nullptr;
        const std::string key = std::string("\\StringFileInfo\\040904e4\\") + entry.name;
        ASSERT_TRUE(
            VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << entry.name;
        EXPECT_EQ(std::string(text), entry.value) << entry.name;
    }
}

TEST_F(PluginResources, ManifestAsksToRunAsTheInvokerWithoutUiAccess) {
    // Type 24 is RT_MANIFEST, and id 2 is ISOLATIONAWARE_MANIFEST_RESOURCE_ID, the manifest id
    // read for DLLs.
    const std::string manifest = resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(2));
    ASSERT_FALSE(manifest.empty());
    // The element is matched as exact text, so a change in attribute order, spacing or quoting
    // fails the test.
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
              std::string::npos)
        << manifest;
}

// The type library is resource TYPELIB 1, and it describes the scriptable method as pages and
// the dual interface's virtual table see it.
TEST_F(PluginResources, TypeLibraryDescribesProcessMessage) {
    // The raw resource must exist, and LoadTypeLibEx must also parse it from the DLL. REGKIND_NONE
    // loads it without registering it.
    EXPECT_FALSE(resource("TYPELIB", MAKEINTRESOURCEA(1)).empty());
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(wide(dllPath()).c_str(), REGKIND_NONE, library.receive()), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    // The library must have the expected GUID, version 1.0, US English and 32-bit Windows.
    EXPECT_TRUE(IsEqualGUID(attributes->guid, LIBID_tarnsigningpluginieLib));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0x0409u);
    EXPECT_EQ(attributes->syskind, SYS_WIN32);
    library->ReleaseTLibAttr(attributes);

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_TARNSigningPluginIEBHO, coclass.receive()), S_OK);

    ComPtr<ITypeInfo> dispatch;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_ITARNSigningPluginIEBHO, dispatch.receive()), S_OK);
    HREFTYPE reference = 0;
    // For a dual interface, index -1 on the dispatch type info gives the reference to its
    // virtual-table interface type.
    ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference), S_OK);
    ComPtr<ITypeInfo> vtable;
    ASSERT_EQ(dispatch->GetRefTypeInfo(reference, vtable.receive()), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(vtable->GetTypeAttr(&type), S_OK);
    // cFuncs counts only the functions declared on this interface, not the inherited IUnknown and
    // IDispatch methods, so exactly one is expected.
    EXPECT_EQ(type->cFuncs, 1);
    EXPECT_TRUE((type->wTypeFlags & TYPEFLAG_FDUAL) != 0);
    EXPECT_TRUE((type->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE) != 0);
    EXPECT_TRUE((type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0);
    vtable->ReleaseTypeAttr(type);

    FUNCDESC* function = nullptr;
    ASSERT_EQ(vtable->GetFuncDesc(0, &function), S_OK);
    EXPECT_EQ(function->memid, 1);
    // oVft is the slot's byte offset. IUnknown's three methods and IDispatch's four fill slots 0
    // to 6, so processMessage is slot 7: 28 bytes on 32-bit Windows.
    EXPECT_EQ(function->oVft, 7 * static_cast<int>(sizeof(void*)));
    ASSERT_EQ(function->cParams, 2);
    // The first parameter is a BSTR passed in; the second is a pointer marked retval, which
    // scripts see as the return value.
    EXPECT_EQ(function->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_TRUE((function->lprgelemdescParam[0].paramdesc.wParamFlags & PARAMFLAG_FIN) != 0);
    EXPECT_EQ(function->lprgelemdescParam[1].tdesc.vt, VT_PTR);
    EXPECT_TRUE((function->lprgelemdescParam[1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) != 0);
    vtable->ReleaseFuncDesc(function);

    BSTR name = nullptr;
    UINT count = 0;
    // Memid 1 names the function, and asking for one name gives the function's own name without
    // its parameters.
    ASSERT_EQ(vtable->GetNames(1, &name, 1, &count), S_OK);
    EXPECT_EQ(std::wstring(name), L"processMessage");
    // The BSTR from GetNames belongs to the caller and must be freed.
    SysFreeString(name);
}

}  // namespace
