// Arbitrary configuration documents as the hardware diagram reads them: a document the XML reader takes is read
// into work rows (the pictures by model, the information texts from values of any length, which are read only as
// far as they go), and the picture rules take the input's first bytes as a model.
#include "admin/browser/HardwareConfig.h"
#include "admin/frame/XMLData.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    arkadmin::TXMLData xml(std::string(reinterpret_cast<const char*>(data), size));
    if (xml.Valid())
        (void)arkadmin::readHardwareConfig(xml);
    const std::string_view model(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    (void)arkadmin::systemPicture(model);
    (void)arkadmin::libraryPicture(model);
    return 0;
}
