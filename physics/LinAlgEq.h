#pragma once

#include <vector>

// One dense square system A x = b of n equations, solved by Gaussian elimination with partial
// pivoting over a subset of its equations. Any equation can be taken out together with one
// variable (ignoreRowColumn), so a craft keeps one equation per constraint and drops those of
// the constraints that are switched off without rebuilding the system; restoreAll brings them
// all back before the next filling.
//
// The storage is sized once, by the constructor; setA, setB, getSol, ignoreRowColumn and solve
// allocate nothing. A singular active system is not detected: its solution holds infinite or
// not-a-number entries, which the caller reports.
class LinAlgEq {
public:
    explicit LinAlgEq(int equations = 3);

    // Coefficient a[i][j]; indices outside 0..n-1 print a message and write nothing.
    void setA(int i, int j, double value);
    // Right-hand side b[i]; an index outside 0..n-1 prints a message and writes nothing.
    void setB(int i, double value);
    // Solution x[i] of the last solve; an index outside 0..n-1 prints a message and gives 0.
    double getSol(int i) const;

    // Takes equation r and variable c out of the active set; the last equation always stays.
    void ignoreRowColumn(int r, int c);
    // Makes every equation and variable active again.
    void restoreAll();
    // Eliminates and back-substitutes over the active set, writing x for the active variables;
    // x of an ignored variable keeps its value.
    void solve();

    // Trace dumps on standard output: the coefficients and right-hand side as set, and the
    // solution, with ignored equations and variables shown as X.
    void printSystem() const;
    void printSolution() const;

    int size() const { return n; }
    int activeCount() const { return nActive; }

private:
    void pivot(int p);
    bool isIgnoredRow(int i) const;
    bool isIgnoredCol(int j) const;

    int n;
    int nActive;
    // The augmented matrix: row i holds the n coefficients and, in column n, the right-hand
    // side. Pivoting swaps whole rows (each row's storage, not its values), so the equation
    // held at a[i] after a solve is not necessarily the one set as equation i; the caller
    // rewrites every active entry before the next solve.
    std::vector<std::vector<double>> a;
    std::vector<std::vector<double>> aCopy; // coefficients as set, for the dumps
    std::vector<double> bCopy;              // right-hand side as set, for the dumps
    std::vector<double> x;
    std::vector<int> rowIdx; // active equations in elimination order
    std::vector<int> colIdx; // active variables, then n (the right-hand-side column)
    std::vector<int> ignoredRows;
    std::vector<int> ignoredCols;
};
