/*
 * On destruction, resets the selected certificate first and then cleans up the XML signer.
 */
#include "hosttidyup.h"

#include "certificateselection.h"
#include "xmlsigner.h"

HostTidyUp::~HostTidyUp() {
    CertificateSelection::getInstance().reset();
    XMLSigner::getInstance().cleanup();
}
