#pragma once

// The XML libraries the signer uses (Xerces-C and XML-Security-C), initialised for as long as
// an object of this class lives and terminated, in reverse order, when it goes.
class XMLLibraries {
public:
    // Throws the libraries' XMLException when they cannot be initialised; nothing stays
    // initialised then.
    XMLLibraries();
    ~XMLLibraries();
    XMLLibraries(const XMLLibraries&) = delete;
    XMLLibraries& operator=(const XMLLibraries&) = delete;
};
