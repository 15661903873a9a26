#pragma once

// The built craftsim run from the program folder with a test's arguments, and its CSV read back
// as rows of numbers (time; x, y, vx, vy of every mass; kinetic and potential energy).
#include "support/TempDir.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zeltest {

struct CraftsimFlight {
    int status = -1;                       // craftsim's exit status (-1 after a signal)
    std::vector<std::vector<double>> rows; // the data rows, the header left out

    // Mass i's x, y, vx or vy (field 0 to 3) in a row.
    static double of(const std::vector<double>& row, int mass, int field) {
        return row[static_cast<std::size_t>(1 + 4 * mass + field)];
    }
    // The row's total energy: its last two columns.
    static double energy(const std::vector<double>& row) {
        return row[row.size() - 1] + row[row.size() - 2];
    }
};

// Runs "craftsim ARGUMENTS" in the program folder (paths relative to it).
inline CraftsimFlight runCraftsim(const std::string& arguments) {
    TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string command = "cd " + std::string(ZEL_PROGRAM_DIR) + " && ./craftsim " +
                                arguments + " </dev/null >" + out + " 2>/dev/null";
    const int result = std::system(command.c_str());
    CraftsimFlight flight;
    flight.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    std::istringstream in(readFile(out));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == 't') {
            continue;
        }
        std::vector<double> row;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            row.push_back(std::stod(field));
        }
        flight.rows.push_back(row);
    }
    return flight;
}

} // namespace zeltest
