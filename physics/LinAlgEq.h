#pragma once

#include <cstddef>
#include <vector>

// One dense square system A x = b of n equations, solved by Gaussian elimination with partial
// pivoting over a subset of its equations. Any equation can be taken out together with one
// variable (ignoreRowColumn), so a craft keeps one equation per constraint and drops those of
// the constraints that are switched off without rebuilding the system; restoreAll brings them
// all back before the next filling.
//
// The coefficients and right-hand sides stay as set until they are set again; each solve
// eliminates a working copy of them. The storage is sized once, by the constructor; setA, setB,
// zeroA, getSol, ignoreRowColumn and the solves allocate nothing. A singular active system is
// not detected: its solution holds infinite or not-a-number entries, which the caller reports.
class LinAlgEq {
public:
    explicit LinAlgEq(int equations = 3);

    // Coefficient a[i][j]; indices outside 0..n-1 print a message and write nothing.
    void setA(int i, int j, double value) {
        if (i < 0 || i >= n || j < 0 || j >= n) {
            outOfBounds("LinAlgEq::setA:  Matrix indices out of bounds\n");
            return;
        }
        set[index(i, j)] = value;
    }
    // Right-hand side b[i]; an index outside 0..n-1 prints a message and writes nothing.
    void setB(int i, double value) {
        if (i < 0 || i >= n) {
            outOfBounds("LinAlgEq::setB:  Vector indices out of bounds\n");
            return;
        }
        set[index(i, n)] = value;
    }
    // Every coefficient 0 (the right-hand sides stay).
    void zeroA();
    // Solution x[i] of the last solve; an index outside 0..n-1 prints a message and gives 0.
    double getSol(int i) const {
        if (i < 0 || i >= n) {
            outOfBounds("LinAlgEq::getSol:  Vector indices out of bounds\n");
            return 0.0;
        }
        return x[static_cast<std::size_t>(i)];
    }

    // Takes equation r and variable c out of the active set; the last equation always stays.
    void ignoreRowColumn(int r, int c);
    // Makes every equation and variable active again.
    void restoreAll();
    // Eliminates and back-substitutes over the active set, writing x for the active variables;
    // x of an ignored variable keeps its value. Per pivot the elimination works only on the
    // rows with a non-zero entry below the pivot and the columns where the pivot row is
    // non-zero: every other update subtracts an exact zero, so the pivots, the row exchanges
    // and every value are those of solvePlain (a zero may differ in sign, which no later value
    // shows), unless the elimination overflowed, when both give non-numbers.
    void solve();
    // The same elimination over every active row and column.
    void solvePlain();

    // Trace dumps on standard output: the coefficients and right-hand side as set, and the
    // solution, with ignored equations and variables shown as X.
    void printSystem() const;
    void printSolution() const;

    int size() const { return n; }
    int activeCount() const { return nActive; }

private:
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(n + 1) +
               static_cast<std::size_t>(j);
    }
    static void outOfBounds(const char* message);
    // The working copy of the active equations, set afresh from the system as set.
    void loadWork();
    void pivot(int p);
    void backSubstitute();
    double* workRow(int i) { return work.data() + rowStart[static_cast<std::size_t>(i)]; }
    bool isIgnoredRow(int i) const;
    bool isIgnoredCol(int j) const;

    int n;
    int nActive;
    // The augmented system as set: row i holds the n coefficients and, in column n, the
    // right-hand side, n + 1 values a row.
    std::vector<double> set;
    // The working copy the elimination reduces. Pivoting exchanges whole rows by exchanging
    // where each equation's row starts, so the equation held at rowStart[i] after a solve is
    // not necessarily equation i.
    std::vector<double> work;
    std::vector<std::size_t> rowStart;
    std::vector<double> x;
    std::vector<int> rowIdx;  // active equations in elimination order
    std::vector<int> colIdx;  // active variables, then n (the right-hand-side column)
    std::vector<int> nonZero; // columns where the pivot row is non-zero, for one pivot
    std::vector<int> ignoredRows;
    std::vector<int> ignoredCols;
};
