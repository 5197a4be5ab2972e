/*
 * Builds the diagram's rows in one pass over three lists of the document: HARDINFO and SOFTINFO
 * are folded into the single system row, then DEVINFO adds rows for disks, RAID and libraries. A
 * list that is missing or empty adds an error text and reading goes on with the next. All three
 * readers move the same TXMLData cursor, so each must finish its list before the next one opens
 * another. The picture functions translate model texts into codes, with "0" for an unknown model.
 */
#include "admin/browser/HardwareConfig.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <array>

namespace arkadmin {

namespace {

constexpr std::string_view kEnd = "\r\n";

//! The characters from `from`, at most `count`, of the text; what exists of them.
std::string part(std::string_view text, size_t from, size_t count = std::string_view::npos)
{
    // substr throws when its start lies past the end, so the size is tested first; a short id then
    // gives an empty piece of the caption instead of an exception.
    return from < text.size() ? std::string(text.substr(from, count)) : std::string();
}

//! A size as a grouped number, or the text as it is when it is no number.
std::string sizeOf(const TXMLData& xml, std::string_view name)
{
    return xml.GetNumberOrText(name);
}

bool inTable(std::string_view model, std::initializer_list<std::string_view> table)
{
    return std::find(table.begin(), table.end(), model) != table.end();
}

struct Hardware
{
    std::string modelLine, picture = "0", serial, memory, cpu;
};

Hardware readHardware(TXMLData& xml, std::vector<std::string>& errors)
{
    Hardware hardware;
    if (xml.OpenList("HARDINFO") <= 0 || !xml.AtElement()) {
        errors.push_back("No Hardware information found in the configuration data.");
        return hardware;
    }
    // The cursor already stands on the first element after the check above, hence do-while;
    // testing Next() first would skip it. For CPU entries the name is cut at fixed positions:
    // "CPU01" becomes "CPU 01:", while the entry named "CPUS" is passed over.
    do {
        const std::string item = xml.GetText("HARDWARE");
        if (item == "SYSTEM") {
            const std::string model = xml.GetText("MODEL");
            hardware.modelLine = xml.GetText("MFG") + " " + model + std::string(kEnd);
            hardware.picture = systemPicture(model);
            hardware.serial = xml.GetText("SERIAL") + std::string(kEnd);
        } else if (item == "MEMORY") {
            hardware.memory = sizeOf(xml, "SIZE") + "KB" + std::string(kEnd);
        } else if (item.find("CPU") != std::string::npos && item != "CPUS") {
            // Each CPU replaces the line of the one before: only the last is shown.
            hardware.cpu = part(item, 0, 3) + " " + part(item, 3, 2) + ": \t" + xml.GetText("SPEED") + ", " +
                           xml.GetText("CACHE") + "Cache, " + GenFuncs::Capitalize(xml.GetText("STATE")) +
                           std::string(kEnd);
        }
    } while (xml.Next());
    return hardware;
}

struct Software
{
    std::string os, qn, vram, qd;
};

Software readSoftware(TXMLData& xml, std::vector<std::string>& errors)
{
    Software software;
    if (xml.OpenList("SOFTINFO") <= 0 || !xml.AtElement()) {
        errors.push_back("No software information found in the configuration data.");
        return software;
    }
    do {
        const std::string item = xml.GetText("SOFTWARE");
        // Built for every element, though only the three product branches use it; the OS line has
        // its own form, with system name, release and version.
        const std::string release = "r" + xml.GetText("RELEASE") + std::string(kEnd);
        if (item == "OS")
            software.os = xml.GetText("SYSTEM") + " r" + xml.GetText("RELEASE") + " v" + xml.GetText("VERSION") +
                          std::string(kEnd);
        else if (item == "Arkelon/QN")
            software.qn = release;
        else if (item == "VRAM")
            software.vram = release;
        else if (item == "Arkelon/QD")
            software.qd = release;
    } while (xml.Next());
    return software;
}

void readDevices(TXMLData& xml, HardwareConfig& config)
{
    if (xml.OpenList("DEVINFO") <= 0 || !xml.AtElement()) {
        config.errors.push_back("No device information found in the configuration data.");
        return;
    }
    // These flags outlive the loop turn: the first DISK and the first RAID each open a row, and
    // later ones only add a line to existing text.
    bool systemDisk = false, raid = false;
    // Kept across elements because a library's drives and exchanger arrive as records of their own
    // and extend this text.
    std::string library; // the text of the library being read
    do {
        const std::string id = xml.GetText("DEVICE");
        // The length test guards id[3]; shorter ids skip it. In a do-while, continue still
        // evaluates the condition, so Next() advances and the loop cannot hang here.
        if (id.empty() || id[0] == 'N' || id[0] == 'S' || (id.size() > 3 && id[3] == 'A'))
            continue;
        const std::string type = xml.GetText("TYPE");
        if (id.size() == 3 && id[0] == 'F') {
            const std::string size = sizeOf(xml, "SIZE");
            if (type == "DISK" || type == "RAID") {
                // A reference, so that setting it below marks the flag of the matching type.
                bool& first = type == "DISK" ? systemDisk : raid;
                if (!first) {
                    first = true;
                    // A first RAID named F01 of size 500 reads "Device F01", a blank line, then
                    // "Size:  500KB"; a first DISK shows just "500KB". The row's caption is fixed,
                    // so the disk's id is not shown.
                    config.rows.push_back({type == "DISK" ? "System Disk" : "RAID", "5",
                                           type == "DISK" ? size + "KB" + std::string(kEnd)
                                                          : "Device " + id + "\r\n\r\nSize:  " + size + "KB\r\n"});
                } else if (!config.rows.empty()) {
                    config.rows.back().info += id + ": " + size + "KB" + std::string(kEnd);
                }
            }
        } else if (id.size() == 3 && id[0] == 'L') {
            const std::string model = xml.GetText("MODEL");
            // Assigning, not appending, drops the text of the previous library, so the drives that
            // follow collect under this one.
            library = xml.GetText("MFG") + " " + model + "\r\nLibrary\r\n\r\n";
            for (const auto& [label, field] :
                 {std::pair{"S/N:", "SERIAL"}, {"Slots:", "SLOTS"}, {"Frmware:", "FIRMWARE"}})
                if (const std::string value = xml.GetText(field); !value.empty())
                    library += std::string(label) + "\t" + value + std::string(kEnd);
            // The row receives a copy of the text so far; later additions to library reach it only
            // through the assignment at the end of the next branch.
            config.rows.push_back({id, libraryPicture(model), library});
        } else if (id.size() == 6 && (id[3] == 'D' || id[3] == 'E') && !config.rows.empty()) {
            if (id[3] == 'D') {
                // The drive's number is the sixth character of its id: "L00D01" gives "Drv 1:".
                library += "Drv " + part(id, 5, 1) + ":\t" + xml.GetText("MFG") + " " + xml.GetText("MODEL") +
                           std::string(kEnd);
            } else {
                const std::string slots = xml.GetText("SLOTS");
                library += "Exch:\t" + slots + (slots == "1" ? " slot" : " slots") + std::string(kEnd);
            }
            // Rewrites the whole text of the last row, which relies on drive and exchanger records
            // following their library with no other row opened in between.
            config.rows.back().info = library;
        }
    } while (xml.Next());
}

} // namespace

std::string systemPicture(std::string_view model)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModels = {
        {{"3500", "12"}, {"4000", "3"}, {"4500", "3"}, {"Ultra", "4"}, {"10000", "2"}}};
    // The table's order decides when a model contains more than one entry. The search starts at
    // the second character, so "E4500" gives "3" but a bare "4500" gives "0".
    for (const auto& [text, code] : kModels) {
        const size_t at = model.size() > 1 ? model.find(text, 1) : std::string_view::npos;
        if (at != std::string_view::npos)
            return std::string(code);
    }
    return "0";
}

// Models are compared as whole texts, case included, unlike systemPicture, which looks for a part
// of the model.
std::string libraryPicture(std::string_view model)
{
    if (inTable(model, {"OD301", "OD321", "OD152", "OD172"}))
        return "6";
    if (inTable(model, {"OL152", "OL172", "OL502", "OL600"}))
        return "7";
    if (inTable(model, {"4310", "0130", "0140", "0150", "0161"}))
        return "9";
    if (inTable(model, {"9490", "9840", "9710", "9730", "9738", "9740", "L700", "POWDERHORN", "ACSLS"})) {
        // The exact "9738" must be tested before the general '9' prefix, or it would get "8" like
        // 9710 and 9840. What is left after "L700" is POWDERHORN and ACSLS, which share "10".
        if (model == "9738")
            return "13";
        if (model.starts_with('9'))
            return "8";
        if (model == "L700")
            return "11";
        return "10";
    }
    return "0";
}

HardwareConfig readHardwareConfig(TXMLData& xml)
{
    // The readers run in this order so that the errors come out as hardware, software, devices.
    HardwareConfig config;
    const Hardware hardware = readHardware(xml, config.errors);
    const Software software = readSoftware(xml, config.errors);
    // The system is drawn even when its hardware or software was not described.
    config.rows.push_back({"System", hardware.picture,
                           hardware.modelLine + "\r\n" + "S/N:\t" + hardware.serial + "Memory:\t" + hardware.memory +
                               hardware.cpu + "OS:\t" + software.os + "QN:\t" + software.qn + "VRAM:\t" +
                               software.vram + "QD:\t" + software.qd});
    readDevices(xml, config);
    return config;
}

} // namespace arkadmin
