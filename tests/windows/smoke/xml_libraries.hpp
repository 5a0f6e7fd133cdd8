// Xerces-C and XML-Security-C, initialised for the lifetime of the object.
#pragma once

namespace tarn::wintest {

class XmlLibraries {
public:
    XmlLibraries();
    ~XmlLibraries();
    XmlLibraries(const XmlLibraries&) = delete;
    XmlLibraries& operator=(const XmlLibraries&) = delete;
};

}  // namespace tarn::wintest
