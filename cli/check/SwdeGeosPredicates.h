// CSwdeGeosPredicates: the predicates of the shape checks, answered by GEOS through its C API: whether
// a contour intersects itself, whether an inner contour lies inside an outer one of its record, and
// whether two outer contours of a record overlap. A build without GEOS links SwdeNoGeosPredicates.cpp
// instead, which answers nothing.
#pragma once

#include <cstddef>

class CSwdeFindings;
struct SwdeRing;

class CSwdeGeosPredicates {
public:
    CSwdeGeosPredicates();
    ~CSwdeGeosPredicates();
    CSwdeGeosPredicates(const CSwdeGeosPredicates&) = delete;
    CSwdeGeosPredicates& operator=(const CSwdeGeosPredicates&) = delete;

    /// Judges the contours of one record.
    void CheckContours(const SwdeRing* rings, size_t count, CSwdeFindings& findings);

private:
    struct Impl;
    Impl* impl;
};
