#pragma once

// craftsim run from the built program folder (ZEL_PROGRAM_DIR) with the given arguments, its
// CSV read back as rows of numbers by column name.
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zeltest {

struct CraftsimRun {
    int status = -1;
    std::string errors;
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;

    // The value of the named column ("y4", "kinetic") in row `row` (negative counts from the
    // end).
    double at(int row, const std::string& column) const {
        const int r = row < 0 ? static_cast<int>(rows.size()) + row : row;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == column) {
                return rows.at(static_cast<std::size_t>(r)).at(c);
            }
        }
        ADD_FAILURE() << "no column " << column;
        return 0.0;
    }
};

inline CraftsimRun craftsim(const std::string& arguments) {
    TempDir dir;
    const std::string out = dir.file("out.csv");
    const std::string errors = dir.file("errors.txt");
    const std::string command = "cd " + shellWord(ZEL_PROGRAM_DIR) + " && ./craftsim " + arguments +
                                " </dev/null >" + shellWord(out) + " 2>" + shellWord(errors);
    const int result = std::system(command.c_str());
    CraftsimRun run;
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.errors = readFile(errors);
    std::istringstream in(readFile(out));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string field;
        if (run.columns.empty()) {
            while (std::getline(fields, field, ',')) {
                run.columns.push_back(field);
            }
            continue;
        }
        std::vector<double> row;
        while (std::getline(fields, field, ',')) {
            row.push_back(std::strtod(field.c_str(), nullptr));
        }
        run.rows.push_back(row);
    }
    return run;
}

} // namespace zeltest
