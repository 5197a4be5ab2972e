// Port output as it may arrive: random bytes in random chunks into the text console under each emulation, line
// break and wrap setting, with keys and scrolling between the chunks. After every chunk the cursor and the view
// are inside the buffer and the attribute use counts match the cells; nothing is read out of range.
#include "admin/frame/Console.h"

#include <cstdlib>
#include <map>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkInvariants(const arkadmin::TColorConsole& console)
{
    check(console.cursorCol() >= 0 && console.cursorCol() < console.Cols());
    check(console.cursorRow() >= 0 && console.cursorRow() < console.Rows());
    check(console.viewCol() >= 0 && console.viewCol() <= console.maxViewCol());
    check(console.viewRow() >= 0 && console.viewRow() <= console.maxViewRow());
    check(console.queuedKeys() <= arkadmin::kKeyQueueSize);
    std::map<int32_t, int> counted;
    for (int row = 0; row < console.Rows(); ++row)
        for (int col = 0; col < console.Cols(); ++col)
            ++counted[console.attribute(col, row)];
    for (const auto& [index, cells] : counted) {
        const arkadmin::TAttr* attr = console.attributes().at(index);
        check(attr != nullptr && attr->UseCount == cells);
    }
    for (int32_t i = 0; i < console.attributes().slotCount(); ++i)
        if (console.attributes().at(i))
            check(counted.count(i) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    arkadmin::TColorConsole console;
    console.Emulation = arkadmin::TTerminalEmulation(data[0] % 3);
    console.LineBreak = arkadmin::TConsoleLineBreak(data[1] % 3);
    console.AutoWrap = (data[1] & 0x80) != 0;
    console.setCols(1 + data[2] % 100);
    console.setRows(1 + data[3] % 40);
    console.setVisibleArea(1 + data[2] % 30, 1 + data[3] % 20);
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    while (!rest.empty()) {
        // The first byte of a chunk: its length and what happens before it.
        const auto control = uint8_t(rest.front());
        rest.remove_prefix(1);
        const size_t length = std::min(rest.size(), size_t(control % 32));
        switch (control >> 5) {
        case 0: {
            arkadmin::TFixedFont font = console.Font();
            font.Color = control;
            console.setFont(font);
            break;
        }
        case 1:
            console.keyPress(char(control));
            break;
        case 2:
            console.specialKey("\x1BOA");
            break;
        case 3:
            console.TakeKeys(control % 8);
            break;
        case 4:
            console.scrollVertical(arkadmin::ScrollCode(control % 7), int(control) - 100);
            break;
        case 5:
            console.scrollHorizontal(arkadmin::ScrollCode(control % 7), int(control) - 100);
            break;
        case 6:
            (void)console.CopyVisible();
            break;
        default:
            console.flushUpdate();
            break;
        }
        console.Write(rest.substr(0, length));
        rest.remove_prefix(length);
        checkInvariants(console);
    }
    (void)console.bufferText();
    return 0;
}
