// The docking mission's older display file on any file. The input is written where the world
// reads "parseFreeFall.txt" and read as the world reads it, into a table that already holds an
// earlier file's displays; the displays shown are then evaluated at values from the input.
#include "equations/SimpleItf.h"
#include "fuzz/FuzzSupport.h"
#include "worlds/wFFall.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = zelfuzz::scratchFolder() + "/parseFreeFall.txt";
    freefall::DisplayTable table;
    std::ostringstream console;
    {
        std::istringstream earlier("Display:A:y\nDisplay:B:m\nDisplay:C:vy\nDisplay:D:yTgt\n");
        table.readText(earlier, console);
    }
    zelfuzz::writeFile(path, data, size);
    zelfuzz::check(table.read(platform::readWholeFile(path, SimpleItf::kParseFileLimit), console),
                   "the file is found");

    // At most four displays and "END": the walk that shows them stops at the first other record.
    int ends = 0;
    int displays = 0;
    for (const freefall::DisplayRecord& record : table.records) {
        if (record.keyword == "END") {
            ++ends;
            break;
        }
        zelfuzz::check(record.keyword == "Display" || record.keyword == "None",
                       "a record before END is a display, shown or not");
        ++displays;
    }
    zelfuzz::check(ends == 1, "the table ends with END");
    zelfuzz::check(displays <= freefall::kMaxDisplays, "at most four displays are kept");
    zelfuzz::check(table.shown() <= displays, "only kept displays are shown");

    double values[freefall::kVariableCount];
    for (int v = 0; v < freefall::kVariableCount; ++v) {
        const std::uint8_t byte = size > 0 ? data[(static_cast<std::size_t>(v) * 7) % size] : 0;
        values[v] = (static_cast<double>(byte) - 128.0) / 8.0;
    }
    for (int k = 0; k < table.shown(); ++k) {
        (void)table.parsers[static_cast<std::size_t>(k)].Eval(values);
    }
    return 0;
}
