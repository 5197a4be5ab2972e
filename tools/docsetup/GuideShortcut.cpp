#include "tools/docsetup/GuideShortcut.h"

#include "platform/Registry.h"
#include "shell/ConsoleRegistry.h"
#include "shell/ProgramLauncher.h"

#include <string>

namespace docsetup {

namespace {

const QString NoShell = QStringLiteral("Sorry.  You must install Helmgate before you can create a shortcut.");
const QString Created = QStringLiteral("A Helmgate shortcut has been created.");
const QString Failed = QStringLiteral("Unable to create shortcut in HG.");
const QString NoReader = QStringLiteral("You must have Adobe Acrobat Reader installed to create a Helmgate shortcut.");

constexpr uint32_t OnlineDocsSheet = static_cast<uint32_t>(hgframe::SheetKind::OnlineDocs);

} // namespace

GuideOutcome registerOnlineGuide(const DiscServices& services)
{
    platform::Registry& registry = *services.registry;
    if (!registry.keyExists(hgframe::ConsolesKey))
        return {false, NoShell};
    const std::optional<std::string> reader = services.readerPath();
    if (!reader)
        return {false, NoReader};

    // The shell splits its parameter text at blanks, so the guide's path goes in double quotes; a path that holds
    // one, or a text beyond what the shell starts, would give an entry the shell refuses.
    const std::string guide = services.discPath(GuideRelativePath);
    const std::string params = "\"" + guide + "\"";
    if (guide.find('"') != std::string::npos || reader->size() > hgframe::MaxLaunchText ||
        params.size() > hgframe::MaxLaunchText)
        return {false, Failed};

    const std::string entry = platform::joinKey(hgframe::ConsolesKey, GuideEntryName);
    const bool written = registry.transaction([&] {
        return registry.writeString(entry, "ExePath", *reader) && registry.writeString(entry, "Params", params) &&
               registry.writeString(entry, "WorkingDir", "") && registry.writeDword(entry, "Sheet", OnlineDocsSheet);
    });
    return {written, written ? Created : Failed};
}

} // namespace docsetup
