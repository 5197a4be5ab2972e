// Arbitrary bytes as an activity-log file: open, every record, every accessor.
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/TALog.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/helmgate-actlog-fuzz-" + std::to_string(::getpid()) + ".LOG";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    actlog::TALog log(path);
    const int32_t count = log.TypeCount();
    for (int32_t n = -1; n <= count + 1; ++n) {
        (void)log.TypeName(n);
        (void)log.TypeNumber(n);
        for (int32_t i = -1; i <= log.FieldCount(n); ++i) {
            (void)log.FieldName(n, i);
            (void)log.FieldType(n, i);
            (void)log.FieldLength(n, i);
            (void)log.FieldValue(n, i);
        }
    }
    while (!log.AtEnd()) {
        const int64_t before = log.CurrentPos();
        try {
            const actlog::TALog::DataRecord record = log.ReadDataRecord();
            (void)log.FieldValue(record.type, 0);
        } catch (const actlog::ConversionError&) {
            // Not a type number: the browser reports the file; here the scan goes on.
        }
        if (log.CurrentPos() <= before)
            break; // no definition to read with
    }
    return 0;
}
