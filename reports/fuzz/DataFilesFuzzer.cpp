// Arbitrary bytes as each of the three data files. The reader must stay inside the file and the record whatever
// the header claims; the sanitizers report any read outside.
#include "reports/VSETNames.h"
#include "reports/ZLMFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string writeTemporary(const uint8_t* data, size_t size, const char* extension)
{
    const std::string name =
        (std::filesystem::temp_directory_path() / ("arkeo-fuzz-" + std::to_string(::getpid()) + extension)).string();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return {};
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return name;
}

void readPerformance(const std::string& name)
{
    arkeo::TZLMFile file(name);
    if (!file.Open())
        return;
    // A few records: the first, past the end, a negative one, and each library and drive beyond the counts.
    for (const int32_t n : {0, 1, 2, 2975, -1, 1 << 30}) {
        file.LoadRecord(n);
        for (int32_t l = -1; l <= file.Libraries; ++l) {
            file.SetLibrary(l);
            for (int32_t d = -1; d <= std::min(file.Devices, 8); ++d)
                file.SetDevice(d);
            for (int32_t m = 0; m <= arkeo::MeasureCount + 1; ++m)
                (void)file.MeasureValue(m);
        }
    }
}

void readAccesses(const std::string& name)
{
    arkeo::TZLMFile file(name);
    if (!file.Open())
        return;
    uint8_t record[arkeo::VSETRecordSize];
    while (file.ReadVSETRecord(record) == arkeo::VSETRecordSize)
        (void)arkeo::decodeVSETRecord(record);
    file.LoadRecord(0); // a VSET file has no performance records
    (void)file.MeasureValue(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)arkeo::ParseVSETNames(bytes, "VNMS.VNF");
    for (const char* extension : {".PDF", ".vdf"}) {
        const std::string name = writeTemporary(data, size, extension);
        if (name.empty())
            continue;
        if (name.ends_with(".PDF"))
            readPerformance(name);
        else
            readAccesses(name);
        std::filesystem::remove(name);
    }
    return 0;
}
