#include "physics/LinAlgEq.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

LinAlgEq::LinAlgEq(int equations) {
    if (equations <= 0) {
        std::printf("LinAlgEq: There must be a positive number of equations.\n");
        std::printf("          Setting to the default number: 3\n");
        std::fflush(stdout);
        equations = 3;
    }
    n = equations;
    nActive = n;
    a.assign(n, std::vector<double>(n + 1, 0.0));
    aCopy.assign(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        a[i][i] = 1.0;
        aCopy[i][i] = 1.0;
    }
    bCopy.assign(n, 0.0);
    x.assign(n, 0.0);
    rowIdx.resize(n);
    std::iota(rowIdx.begin(), rowIdx.end(), 0);
    colIdx.resize(n + 1);
    std::iota(colIdx.begin(), colIdx.end(), 0);
    ignoredRows.assign(n, 0);
    ignoredCols.assign(n, 0);
}

void LinAlgEq::setA(int i, int j, double value) {
    if (i < 0 || i >= n || j < 0 || j >= n) {
        std::printf("LinAlgEq::setA:  Matrix indices out of bounds\n");
        std::fflush(stdout);
        return;
    }
    a[i][j] = value;
    aCopy[i][j] = value;
}

void LinAlgEq::setB(int i, double value) {
    if (i < 0 || i >= n) {
        std::printf("LinAlgEq::setB:  Vector indices out of bounds\n");
        std::fflush(stdout);
        return;
    }
    a[i][n] = value;
    bCopy[i] = value;
}

double LinAlgEq::getSol(int i) const {
    if (i < 0 || i >= n) {
        std::printf("LinAlgEq::getSol:  Vector indices out of bounds\n");
        std::fflush(stdout);
        return 0.0;
    }
    return x[i];
}

void LinAlgEq::ignoreRowColumn(int r, int c) {
    if (nActive <= 1) {
        std::printf("LinAlgEq::ignoreRowColumn:  cannot eliminate any more eqns.\n");
        std::fflush(stdout);
        return;
    }
    int rowPos = 0;
    while (rowPos < nActive && rowIdx[rowPos] != r) {
        ++rowPos;
    }
    if (rowPos == nActive) {
        std::printf("LinAlgEq::ignoreRowColumn: unable to ignore row %d\n", r);
        std::fflush(stdout);
        return;
    }
    int colPos = 0;
    while (colPos < nActive && colIdx[colPos] != c) {
        ++colPos;
    }
    if (colPos == nActive) {
        std::printf("LinAlgEq::ignoreRowColumn: unable to ignore column %d\n", c);
        std::fflush(stdout);
        return;
    }
    ignoredRows[n - nActive] = r;
    ignoredCols[n - nActive] = c;
    --nActive;
    for (int p = rowPos; p < nActive; ++p) {
        rowIdx[p] = rowIdx[p + 1];
    }
    // The column list carries the right-hand-side column after the active variables.
    for (int p = colPos; p <= nActive; ++p) {
        colIdx[p] = colIdx[p + 1];
    }
}

void LinAlgEq::restoreAll() {
    if (nActive >= n) {
        return;
    }
    nActive = n;
    std::iota(rowIdx.begin(), rowIdx.end(), 0);
    std::iota(colIdx.begin(), colIdx.end(), 0);
}

// Partial pivoting: the active equation with the largest coefficient of the variable at
// position p moves to elimination position p (the earliest wins a tie).
void LinAlgEq::pivot(int p) {
    const int column = colIdx[p];
    int best = p;
    double bestValue = std::fabs(a[rowIdx[p]][column]);
    for (int q = p + 1; q < nActive; ++q) {
        const double value = std::fabs(a[rowIdx[q]][column]);
        if (value > bestValue) {
            best = q;
            bestValue = value;
        }
    }
    if (best != p) {
        std::swap(a[rowIdx[p]], a[rowIdx[best]]);
    }
}

void LinAlgEq::solve() {
    const int m = nActive;
    // Forward elimination over the active positions; position m of colIdx is the right-hand
    // side, which is reduced with the rows.
    for (int p = 0; p + 1 < m; ++p) {
        pivot(p);
        const std::vector<double>& pivotRow = a[rowIdx[p]];
        const double pivotValue = pivotRow[colIdx[p]];
        for (int q = p + 1; q < m; ++q) {
            std::vector<double>& row = a[rowIdx[q]];
            const double f = row[colIdx[p]] / pivotValue;
            for (int k = p; k <= m; ++k) {
                row[colIdx[k]] -= f * pivotRow[colIdx[k]];
            }
        }
    }
    for (int p = m - 1; p >= 0; --p) {
        const std::vector<double>& row = a[rowIdx[p]];
        double s = row[n];
        for (int k = p + 1; k < m; ++k) {
            s -= x[colIdx[k]] * row[colIdx[k]];
        }
        x[colIdx[p]] = s / row[colIdx[p]];
    }
}

bool LinAlgEq::isIgnoredRow(int i) const {
    for (int k = 0; k < n - nActive; ++k) {
        if (ignoredRows[k] == i) {
            return true;
        }
    }
    return false;
}

bool LinAlgEq::isIgnoredCol(int j) const {
    for (int k = 0; k < n - nActive; ++k) {
        if (ignoredCols[k] == j) {
            return true;
        }
    }
    return false;
}

void LinAlgEq::printSystem() const {
    std::printf("\nCoefficient Matrix\n");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (isIgnoredRow(i) || isIgnoredCol(j)) {
                std::printf("XXXXXXXX  ");
            } else {
                std::printf("%8g  ", aCopy[i][j]);
            }
        }
        std::printf("\n");
    }
    std::printf("\n\nRight Hand Side\n");
    for (int i = 0; i < n; ++i) {
        if (isIgnoredRow(i)) {
            std::printf("XXXX\n");
        } else {
            std::printf("%g\n", bCopy[i]);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

void LinAlgEq::printSolution() const {
    std::printf("Solution\n");
    for (int i = 0; i < n; ++i) {
        if (isIgnoredCol(i)) {
            std::printf("XXXX  ");
        } else {
            std::printf("%g  ", x[i]);
        }
    }
    std::printf("\n\n");
    std::fflush(stdout);
}
