// The shape predicates of a build without GEOS: none are answered, and the tool says so.
#include "SwdeGeosPredicates.h"

#include "SwdeChecker.h"

bool SwdeCheckHasShapeChecks() {
    return false;
}

struct CSwdeGeosPredicates::Impl {};

CSwdeGeosPredicates::CSwdeGeosPredicates() : impl(nullptr) {}
CSwdeGeosPredicates::~CSwdeGeosPredicates() = default;

void CSwdeGeosPredicates::CheckContours(const SwdeRing*, size_t, CSwdeFindings&) {}
