/*
 * Checks the linear equation solver by choosing a solution first, deriving the right-hand side
 * from it, and comparing that solution with what the solver returns. The usual order is fill(),
 * then solve(), then getSol(), with ignoreRowColumn() in between where a smaller system is wanted.
 * Other tests pin down the exact text printed for refused input and dumps, the result for a
 * singular matrix, and bit-for-bit agreement between solve() and solvePlain(). Each test builds
 * its own solvers, so nothing carries over from one test to another.
 */
#include "physics/LinAlgEq.h"

#include "support/Approx.h"
#include "support/Capture.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Matrix = std::vector<std::vector<double>>;

// Fills the solver with A and with b = A x for the chosen solution x, computed here.
void fill(LinAlgEq& solver, const Matrix& a, const std::vector<double>& solution) {
    // Both loops run to a.size(), so the matrix must be square and the solution at least as long;
    // neither is checked here.
    for (size_t i = 0; i < a.size(); ++i) {
        double b = 0.0;
        for (size_t j = 0; j < a.size(); ++j) {
            solver.setA(int(i), int(j), a[i][j]);
            b += a[i][j] * solution[j];
        }
        solver.setB(int(i), b);
    }
}

TEST(LinAlgEq, SolvesKnownSystems) {
    struct Case {
        const char* name;
        Matrix a;
        std::vector<double> x;
    };
    // The last case starts with a pivot of 1e-12. Eliminating with it would multiply rows by 1e12
    // and raise rounding errors of about 1e-16 to about 1e-4, far above the 1e-9 allowed below, so
    // it passes only if rows are swapped although the pivot is not zero.
    const std::vector<Case> cases = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3}},
        {"zero first pivot needs a swap", {{0, 1}, {1, 1}}, {1, 2}},
        {"one equation", {{4}}, {-2.5}},
        {"dense four by four",
         {{2, -1, 0, 3}, {4, 1, -2, 0}, {-1, 5, 1, 1}, {0, 2, 7, -3}},
         {1, -2, 0.5, 4}},
        {"small leading entries", {{1e-12, 1, 1}, {1, 1, 0}, {0, 1, 1e-12}}, {3, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinAlgEq solver(int(c.a.size()));
        fill(solver, c.a, c.x);
        solver.solve();
        for (size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_TRUE(zeltest::near(solver.getSol(int(i)), c.x[i], 1e-9)) << "x" << i;
        }
    }
}

TEST(LinAlgEq, ZeroEquationsFallsBackToThreeSetToTheIdentity) {
    // The capture has to exist before the solver, because the constructor itself prints the
    // message.
    zeltest::StdoutCapture out;
    LinAlgEq solver(0);
    EXPECT_EQ(out.text(), "LinAlgEq: There must be a positive number of equations.\n"
                          "          Setting to the default number: 3\n");
    ASSERT_EQ(solver.size(), 3);
    // No setA call is made, so getting the right-hand side back as the solution shows that the
    // matrix started as the identity.
    solver.setB(0, 1);
    solver.setB(1, 2);
    solver.setB(2, 3);
    solver.solve();
    EXPECT_DOUBLE_EQ(solver.getSol(0), 1);
    EXPECT_DOUBLE_EQ(solver.getSol(1), 2);
    EXPECT_DOUBLE_EQ(solver.getSol(2), 3);
}

TEST(LinAlgEq, SolvesTheSystemLeftAfterRemovingRowsAndColumns) {
    const Matrix a = {{3, 1, -1, 2}, {1, 4, 1, 0}, {-2, 1, 5, 1}, {1, 0, 2, 6}};
    LinAlgEq solver(4);
    // With all ones the right-hand side is the row sums 5, 6, 5 and 9. This solve also leaves 1 in
    // variable 2, which the check on the ignored variable relies on further down.
    fill(solver, a, {1, 1, 1, 1});
    solver.solve();
    ASSERT_TRUE(zeltest::near(solver.getSol(1), 1, 1e-12));

    // Equation 1 and variable 2 out: equations 0, 2, 3 in variables 0, 1, 3 remain.
    solver.ignoreRowColumn(1, 2);
    EXPECT_EQ(solver.activeCount(), 3);
    const std::vector<double> want = {2, -3, 0, 0.5}; // variable 2 is not part of it
    const std::vector<int> rows = {0, 2, 3};
    for (int i : rows) {
        double b = 0.0;
        for (int j : {0, 1, 3}) {
            b += a[i][j] * want[j];
        }
        solver.setB(i, b);
        // Column 2 is written as well, though the right-hand side leaves its term out. Row 0 gives
        // b = 3*2 + 1*(-3) + 2*0.5 = 4; if the solver still counted variable 2 at its old value 1,
        // that row would add up to 3 and the solution would shift.
        for (int j = 0; j < 4; ++j) {
            solver.setA(i, j, a[i][j]);
        }
    }
    solver.solve();
    EXPECT_TRUE(zeltest::near(solver.getSol(0), 2, 1e-12));
    EXPECT_TRUE(zeltest::near(solver.getSol(1), -3, 1e-12));
    EXPECT_TRUE(zeltest::near(solver.getSol(3), 0.5, 1e-12));
    EXPECT_DOUBLE_EQ(solver.getSol(2), 1) << "an ignored variable keeps its last value";

    // Everything back, every entry rewritten: the full system again, after the row storage
    // was exchanged by the pivoting of the earlier solves.
    solver.restoreAll();
    EXPECT_EQ(solver.activeCount(), 4);
    fill(solver, a, {-1, 2, 0.25, 3});
    solver.solve();
    const std::vector<double> full = {-1, 2, 0.25, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(zeltest::near(solver.getSol(i), full[i], 1e-12)) << "x" << i;
    }
}

TEST(LinAlgEq, KeepsTheLastEquationAndRefusesUnknownOnes) {
    LinAlgEq solver(3);
    {
        zeltest::StdoutCapture out;
        // Only the first call succeeds. The second names row 1, which is already out, and the
        // third names column 1, also out, so row 0 must stay in although it was free to go.
        solver.ignoreRowColumn(1, 1);
        solver.ignoreRowColumn(1, 0);
        solver.ignoreRowColumn(0, 1);
        EXPECT_EQ(out.text(), "LinAlgEq::ignoreRowColumn: unable to ignore row 1\n"
                              "LinAlgEq::ignoreRowColumn: unable to ignore column 1\n");
    }
    EXPECT_EQ(solver.activeCount(), 2) << "a refused column keeps its row";
    solver.ignoreRowColumn(0, 0);
    {
        zeltest::StdoutCapture out;
        solver.ignoreRowColumn(2, 2);
        EXPECT_EQ(out.text(), "LinAlgEq::ignoreRowColumn:  cannot eliminate any more eqns.\n");
    }
    EXPECT_EQ(solver.activeCount(), 1);
    // The one equation left: 4 x2 = 2.
    solver.setA(2, 2, 4);
    solver.setB(2, 2);
    solver.solve();
    EXPECT_DOUBLE_EQ(solver.getSol(2), 0.5);
}

TEST(LinAlgEq, SingularSystemGivesNonFiniteValuesWithoutCrashing) {
    LinAlgEq solver(2);
    // The second row is twice the first and b = (3, 6), so elimination ends in 0 = 0 and the last
    // unknown comes from 0 / 0.
    fill(solver, {{1, 2}, {2, 4}}, {1, 1});
    solver.solve();
    // One non-finite value is enough to pass; the check fails only if both look like ordinary
    // numbers.
    EXPECT_FALSE(std::isfinite(solver.getSol(0)) && std::isfinite(solver.getSol(1)));
}

TEST(LinAlgEq, BadIndicesPrintAndChangeNothing) {
    LinAlgEq solver(2);
    zeltest::StdoutCapture out;
    solver.setA(2, 0, 5);
    solver.setA(0, -1, 5);
    solver.setB(-1, 5);
    const double got = solver.getSol(2);
    EXPECT_EQ(out.text(), "LinAlgEq::setA:  Matrix indices out of bounds\n"
                          "LinAlgEq::setA:  Matrix indices out of bounds\n"
                          "LinAlgEq::setB:  Vector indices out of bounds\n"
                          "LinAlgEq::getSol:  Vector indices out of bounds\n");
    EXPECT_EQ(got, 0);
    // The refused writes carried the value 5. Solving now gives b back unchanged, so none of them
    // reached the identity matrix or the right-hand side.
    solver.setB(0, 7);
    solver.setB(1, 8);
    solver.solve();
    EXPECT_DOUBLE_EQ(solver.getSol(0), 7);
    EXPECT_DOUBLE_EQ(solver.getSol(1), 8);
}

TEST(LinAlgEq, DumpsMarkIgnoredEquationsAndVariables) {
    LinAlgEq solver(2);
    solver.setA(0, 1, 2.5);
    solver.setA(1, 0, -3);
    solver.setB(0, 4);
    solver.setB(1, 6);
    // Both off-diagonal entries fall in the removed row or column, so 2.5 and -3 are dumped as X.
    // What remains is 1 * x1 = 6.
    solver.ignoreRowColumn(0, 0);
    solver.solve();
    zeltest::StdoutCapture out;
    solver.printSystem();
    solver.printSolution();
    EXPECT_EQ(out.text(), "\nCoefficient Matrix\n"
                          "XXXXXXXX  XXXXXXXX  \n"
                          "XXXXXXXX         1  \n"
                          "\n\nRight Hand Side\n"
                          "XXXX\n"
                          "6\n"
                          "\n"
                          "Solution\n"
                          "XXXX  6  \n\n");
}

// solve skips the updates that subtract an exact zero; the values it gives must be those of
// the full elimination (solvePlain) to the last bit, over sparse, banded and dense systems and
// with equations taken out.
TEST(LinAlgEq, SkippingZerosGivesTheSameSolutionToTheLastBit) {
    struct Case {
        const char* name;
        Matrix a;
        std::vector<std::array<int, 2>> ignored; // equation and variable taken out
    };
    // A chain-like band: each row couples with its neighbours, and two pin rows with the first.
    Matrix band(9, std::vector<double>(9, 0.0));
    for (int i = 0; i < 9; ++i) {
        band[i][i] = 2.0 + 0.1 * i;
        if (i + 1 < 9) {
            band[i][i + 1] = -0.9 + 0.03 * i;
            band[i + 1][i] = band[i][i + 1];
        }
    }
    // These corner entries lie outside the band, so eliminating with row 0 turns entries of the
    // last row and column that began as zero into non-zero ones. A skip decided from the original
    // zeros would go wrong here.
    band[8][0] = band[0][8] = 0.7;
    Matrix dense(6, std::vector<double>(6, 0.0));
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            // The sine stays within -1 and 1, so the added 3 puts the diagonal between 2 and 4.
            dense[i][j] = std::sin(1.3 * i + 0.7 * j + 0.1) + (i == j ? 3.0 : 0.0);
        }
    }
    const std::vector<Case> cases = {
        {"band", band, {}},
        {"band with equations out", band, {{3, 3}, {6, 6}}},
        {"dense", dense, {}},
        {"dense with an equation and another variable out", dense, {{2, 4}}},
        {"zeros that need swaps", {{0, 1, 0, 0}, {1, 0, 0, 2}, {0, 0, 3, 0}, {0, 2, 0, 1e-3}}, {}},
        {"negative zeros", {{-0.0, 1, -0.0}, {2, -0.0, 1}, {-0.0, 1, 4}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.a.size());
        std::vector<double> x(c.a.size());
        for (int i = 0; i < n; ++i) {
            x[size_t(i)] = 1.0 / (i + 1.7) - 0.3 * i;
        }
        LinAlgEq skipping(n);
        LinAlgEq plain(n);
        for (LinAlgEq* solver : {&skipping, &plain}) {
            fill(*solver, c.a, x);
            // The right-hand side was filled with all variables, including those now taken out, so
            // the reduced system does not have x as its solution. That does no harm, since the two
            // solvers are compared only with each other.
            for (const auto& [row, column] : c.ignored) {
                solver->ignoreRowColumn(row, column);
            }
        }
        skipping.solve();
        plain.solvePlain();
        for (int i = 0; i < n; ++i) {
            // Comparing bits tells 0.0 from -0.0, which == treats as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(skipping.getSol(i)),
                      std::bit_cast<std::uint64_t>(plain.getSol(i)))
                << "x" << i << ": " << skipping.getSol(i) << " against " << plain.getSol(i);
        }
        // The system stays as set: solving again gives the same.
        const double first = skipping.getSol(0);
        skipping.solve();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(skipping.getSol(0)),
                  std::bit_cast<std::uint64_t>(first));
    }
}

} // namespace
