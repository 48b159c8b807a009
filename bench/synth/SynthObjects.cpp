// Object i of the synthetic county. Twenty consecutive objects are eight parcels, three buildings, six
// boundary points and three addresses; parcels lie on a 50 m grid north and east of 5 600 000, 6 500 000
// (zone 6 of PL-2000), with surveyed coordinates to the centimetre.
#include "SynthData.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace swdesynth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Must equal the sum of the four counts below, 8 + 3 + 6 + 3. TypeOf and MakeSurveyed both split
// the index by this length, and the last type takes whatever slots are left.
constexpr uint64_t kCycle = 20;
// The counts also tie the objects to each other: buildings and points find their parcel, and
// parcels their address, by the ratio of two counts.
constexpr uint64_t kParcelsPerCycle = 8, kBuildingsPerCycle = 3, kPointsPerCycle = 6, kAddressesPerCycle = 3;
// With 50 m cells a row of the grid is 100 km long; parcel 2000 starts the second row.
constexpr uint64_t kGridColumns = 2000;
constexpr double kCell = 50.0;
constexpr double kNorth0 = 5600000.0, kEast0 = 6500000.0;

// splitmix64: small, fast and good enough to make every object of the set different.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    // Each call moves the state on by one step. The order and number of draws are therefore part
    // of the data: a draw added in the middle of a Make function changes whatever that object
    // draws after it.
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits times 2^-53 give a value from 0 up to but not including 1, each one exact in
    // a double.
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Both ends are included, so Int(4, 6) gives 4, 5 or 6. `hi` must not be below `lo`; at lo - 1
    // the modulo would divide by zero.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    // Uses up a draw even when p is 1. Since Unit() stays below 1, a chance of 1 always holds and
    // a chance of 0 never does.
    bool Chance(double p) { return Unit() < p; }
    template <typename T, size_t N> const T& Pick(const T (&items)[N]) { return items[Next() % N]; }

private:
    uint64_t state;
};

double Centimetres(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Registry units of the county: TERYT of the gmina, an underscore and its kind digit.
const char* const kUnits[] = {"141201_1", "141202_2", "141203_2", "141204_2", "141205_2", "141206_2",
                              "141207_2", "141208_2", "141209_5", "141210_2", "141211_2", "141212_4"};

// The place of a parcel in the registry and on the ground; north and east are the centre of its
// grid cell.
struct ParcelPlace {
    const char* unit;
    int precinct;
    uint64_t number;
    double north, east;
};

// Derives everything from the ordinal, so buildings and points can find their parcel without its
// being made first. Parcel 41999 gets unit 41999 / 40000 = 1, that is 141202_2, precinct 27 + 1 =
// 28 and number 1499 + 1 = 1500. Its row 20 and column 1999 give north 5601025 and east 6599975.
ParcelPlace PlaceOf(uint64_t parcel) {
    ParcelPlace p{};
    p.unit = kUnits[(parcel / 40000) % 12];
    p.precinct = static_cast<int>((parcel / 1500) % 9999) + 1;
    p.number = parcel % 1500 + 1;
    p.north = kNorth0 + static_cast<double>(parcel / kGridColumns) * kCell + kCell / 2;
    p.east = kEast0 + static_cast<double>(parcel % kGridColumns) * kCell + kCell / 2;
    return p;
}

// The attribute lets the compiler check the arguments against the pattern, which is why 64-bit
// values are cast to unsigned long long for %llu. It stands on a declaration of its own because
// GCC does not take it on a definition.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...) {
    char buf[256];
    va_list args;
    va_start(args, pattern);
    int n = std::vsnprintf(buf, sizeof buf, pattern, args);
    va_end(args);
    return std::string(buf, n < 0 ? 0 : static_cast<size_t>(n));
}

std::string Cp1250(const char* utf8) {
    std::string out;
    (void)SwdeUtf8ToCp1250(utf8, out);
    return out;
}

// Parcel 0 gives 141201_1.0001.1.
std::string ParcelId(uint64_t parcel) {
    ParcelPlace p = PlaceOf(parcel);
    return Format("%s.%04d.%llu", p.unit, p.precinct, static_cast<unsigned long long>(p.number));
}

// Builds the vertex list contour by contour.
class Outline {
public:
    // Empties the vertex list, so an object used again keeps no old geometry. The object is held
    // by reference and must outlive the outline.
    Outline(CSwdeObject& object_, const std::string& idPrefix_) : object(object_), idPrefix(idPrefix_) {
        object.vertices.SetSize(0);
    }
    // A ring of `n` vertices around (north, east) with radii between 0.85 and 1 of `radius`.
    void Ring(Rng& rng, int n, double north, double east, double radius, int16_t mark) {
        // Arc and RepeatFirst count from here, so they work on the ring added last.
        first = object.vertices.GetSize();
        const double step = 2 * kPi / n;
        const double phase = rng.Unit() * step;
        for (int k = 0; k < n; ++k) {
            // The shift is at most a quarter of a step either way, so neighbours stay at least
            // half a step apart and keep their order around the centre. With 4 vertices the step
            // is 90 degrees, the shift up to 22.5 and the gap between 45 and 135.
            const double angle = phase + k * step + (rng.Unit() - 0.5) * 0.5 * step;
            const double r = radius * (0.85 + 0.15 * rng.Unit());
            // x is the northing, so the cosine goes with north. Only the first vertex carries the
            // contour mark, which is how a new ring is told from the one before it.
            Add(north + r * std::cos(angle), east + r * std::sin(angle), k == 0 ? mark : 0);
        }
    }
    // An arc from vertex k of the last ring through the next to the one after; the middle vertex is
    // pushed out, as a curved boundary bulges.
    void Arc(int k, double north, double east, double radius) {
        // The arc needs vertices k, k + 1 and k + 2 of the ring, so k may be at most n - 3. The
        // middle vertex keeps its direction from the centre and moves out to the full radius,
        // which no vertex of the ring exceeds apart from rounding.
        CSwdeVertex& middle = object.vertices[first + k + 1];
        const double angle = std::atan2(middle.pos.y - east, middle.pos.x - north);
        middle.pos.x = Centimetres(north + radius * std::cos(angle));
        middle.pos.y = Centimetres(east + radius * std::sin(angle));
        // The flag is added with OR, since for k = 0 the vertex already carries the contour mark.
        object.vertices[first + k].flags =
            static_cast<int16_t>(object.vertices[first + k].flags | kVertexArcStart);
    }
    void RepeatFirst() { object.vertices.Add(object.vertices[first]); }

private:
    void Add(double north, double east, int16_t flags) {
        CSwdeVertex v;
        // Numbers run through the whole object and not per ring: after an outer ring of 6 vertices
        // the inner one starts with 7.
        std::string id = idPrefix + std::to_string(object.vertices.GetSize() + 1);
        SwdeCopyField(v.pointId, id);
        v.pos.x = Centimetres(north);
        v.pos.y = Centimetres(east);
        v.flags = flags;
        object.vertices.Add(v);
    }
    CSwdeObject& object;
    std::string idPrefix;
    int first = 0;
};

// Takes the whole vertex list as one ring and closes it through the modulo. The absolute value
// makes the direction of the ring irrelevant, and arcs count by their chords. For the corners
// (0,0), (0,2), (2,2), (2,0) the sum is -8 and the area 4.
double ShoelaceArea(const CSwdeObject& object) {
    double twice = 0;
    const int n = object.vertices.GetSize();
    for (int i = 0; i < n; ++i) {
        const COrvPoint3& a = object.vertices[i].pos;
        const COrvPoint3& b = object.vertices[(i + 1) % n].pos;
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// Attribute values of one object, added in configuration order; optional ones by their chance.
class Attrs {
public:
    // Empties the attribute list and goes on with the object's own random sequence, which the
    // geometry has already used.
    Attrs(CSwdeObject& object_, Rng& rng_) : object(object_), rng(rng_) { object.attrs.SetSize(0); }
    // Returns null when the attribute is left out by chance, so callers must test the result. The
    // pointer leads into the array and is meant to be filled before the next Add, which may move
    // the elements.
    CSwdeAttr* Add(const char* name, double chance = 1.0) {
        if (!rng.Chance(chance))
            return nullptr;
        CSwdeAttr& attr = object.attrs.ElementAt(object.attrs.Add(CSwdeAttr()));
        SwdeCopyField(attr.name, name);
        return &attr;
    }
    // The caller has worked out the value before the chance is drawn, so a value taken from the
    // random sequence uses its draws even if the attribute is then left out.
    void Text(const char* name, const std::string& text, double chance = 1.0) {
        if (CSwdeAttr* attr = Add(name, chance)) {
            attr->valueKind = kValueText;
            SwdeCopyField(attr->text, text);
        }
    }
    void Number(const char* name, double value, double chance = 1.0) {
        if (CSwdeAttr* attr = Add(name, chance)) {
            attr->valueKind = kValueNumber;
            attr->number = value;
        }
    }
    void DateText(const char* name, double chance = 1.0) {
        // Days stop at 28, so the date exists in every month, February included.
        Text(name, Format("%04d-%02d-%02d", rng.Int(1995, 2014), rng.Int(1, 12), rng.Int(1, 28)), chance);
    }
    // Unlike DateText, this draws the chance first and the parts only for a date that is kept, so
    // a date left out costs one draw.
    void DateTime(const char* name, double chance = 1.0) {
        if (CSwdeAttr* attr = Add(name, chance)) {
            attr->valueKind = kValueDate;
            attr->date.year = static_cast<int16_t>(rng.Int(2010, 2015));
            attr->date.month = static_cast<int16_t>(rng.Int(1, 12));
            attr->date.day = static_cast<int16_t>(rng.Int(1, 28));
            attr->date.hour = static_cast<int16_t>(rng.Int(7, 17));
            attr->date.minute = static_cast<int16_t>(rng.Int(0, 59));
            attr->date.second = static_cast<int16_t>(rng.Int(0, 59));
        }
    }
    // A host value of dictionary `number`, which the export translates.
    void Coded(const char* name, int number, double chance = 1.0) {
        // Stores the host text and not the code, for example "lasy" and not "Ls". A number without
        // a dictionary adds no attribute and draws nothing.
        for (const Dictionary& dict : Dictionaries()) {
            if (dict.number == number) {
                Text(name, Cp1250(dict.entries[rng.Next() % dict.entries.size()].second), chance);
                return;
            }
        }
    }
    // Must come after the other attributes, because the shared group stands last in every type.
    void Dates() {
        DateTime("G5DTW");
        DateTime("G5DTU", 0.5);
    }

private:
    CSwdeObject& object;
    Rng& rng;
};

class Rels {
public:
    explicit Rels(CSwdeObject& object_) : object(object_) { object.rels.SetSize(0); }
    // The id must not be empty: AppendRel tells a local relation from a global one by the first
    // character of localId.
    void Local(const char* name, const std::string& id) {
        CSwdeRel& rel = Add(name);
        SwdeCopyField(rel.localId, id);
    }
    void Global(const char* name, const char* space, const std::string& id) {
        CSwdeRel& rel = Add(name);
        SwdeCopyField(rel.globalId1, space);
        SwdeCopyField(rel.globalId2, id);
    }

private:
    // The name is converted because G5RPWŁ holds a letter outside ASCII. Attribute codes are plain
    // ASCII, so Attrs::Add copies them as they are.
    CSwdeRel& Add(const char* name) {
        CSwdeRel& rel = object.rels.ElementAt(object.rels.Add(CSwdeRel()));
        SwdeCopyField(rel.name, Cp1250(name));
        return rel;
    }
    CSwdeObject& object;
};

// These tables are in UTF-8 and must pass through Cp1250 before they go into a field. Their
// lengths take part in the pick, so a longer table changes the data of a seed.
const char* const kStreets[] = {"Świętokrzyska", "Słoneczna",   "Ząbkowska",  "Źródlana", "Śląska",
                                "Kościuszki",    "Mickiewicza", "Warszawska", "Łąkowa",   "Mińska"};
const char* const kPlaces[] = {"Mińsk Mazowiecki", "Stojadła", "Zamienie", "Targówka", "Ignaców",
                               "Wólka Mińska",     "Janów",    "Brzóze",   "Dłużew",   "Cielechowizna"};
const char* const kBuildingNames[] = {"Szkoła Podstawowa nr 3",   "Świetlica wiejska",
                                      "Ośrodek Zdrowia",          "Remiza OSP",
                                      "Zakład Usług Komunalnych", "Kościół parafialny"};

// Gives both an object's own identifier and the target of local relations, so the two match only
// if kind and ordinal agree. Ident("DZE", 7) is PL.PZGiK.994.DZE.7.
std::string Ident(const char* kind, uint64_t ordinal) {
    return Format("PL.PZGiK.994.%s.%llu", kind, static_cast<unsigned long long>(ordinal));
}

// Fills the header fields and makes the first draw of every object, before geometry and
// attributes. ident2 is emptied explicitly because the object may come from an earlier call.
void General(CSwdeObject& object, const char* appType, const std::string& ident, Rng& rng) {
    SwdeCopyField(object.appCode, appType);
    SwdeCopyField(object.ident, ident);
    SwdeCopyField(object.ident2, "");
    object.headerFlag = rng.Chance(0.05);
}

// Parcels have 4 to 60 vertices, most of them few; some have an arc, some a hole.
void MakeParcel(uint64_t parcel, Rng& rng, CSwdeObject& object) {
    const ParcelPlace place = PlaceOf(parcel);
    General(object, "G5DZE", Ident("DZE", parcel), rng);
    // The fifth power pushes the count towards 4: a draw of 0.5 gives 1.78, cut to 1, so 5
    // vertices, and 0.9 gives 33.66, so 37. The factor just under 57 keeps the largest count at
    // 60.
    const int n = 4 + static_cast<int>(56.999 * std::pow(rng.Unit(), 5));
    // The radius stays below 23 m, less than the 25 m from the centre to the edge of the cell, so
    // neighbouring parcels do not overlap.
    const double radius = 18 + 5 * rng.Unit();
    Outline outline(object, Format("%s.%04d.", place.unit, place.precinct));
    outline.Ring(rng, n, place.north, place.east, radius, kVertexOuterContour);
    if (n >= 6 && rng.Chance(0.15))
        outline.Arc(rng.Int(0, n - 3), place.north, place.east, radius);
    // Measured while the list holds only the outer ring. After the next step it may also hold a
    // hole or a repeated first vertex.
    const double area = ShoelaceArea(object);
    // The hole fits inside: with 6 or more vertices two neighbours are at most 90 degrees apart,
    // so an outer edge stays about 15.3 * cos 45 = 10.8 m from the centre, and the hole reaches 5
    // m at most. Only a parcel without a hole may repeat its first vertex, as RepeatFirst would
    // otherwise close the inner ring.
    if (n >= 6 && rng.Chance(0.06))
        outline.Ring(rng, rng.Int(4, 6), place.north, place.east, 4 + rng.Unit(), kVertexInnerContour);
    else if (rng.Chance(0.5))
        outline.RepeatFirst();

    Attrs a(object, rng);
    // Made once, so that G5IDD and G5NOS carry the same number. About three in ten have a second
    // part, as in 17/3.
    const std::string number =
        std::to_string(place.number) + (rng.Chance(0.3) ? Format("/%d", rng.Int(1, 9)) : "");
    a.Text("G5IDD", Format("%s.%04d.%s", place.unit, place.precinct, number.c_str()));
    a.Text("G5IDR", Format("%s.%04d.G%d", place.unit, place.precinct, rng.Int(1, 5000)));
    a.Text("G5NOS", number);
    a.Number("G5WRT", rng.Int(5, 900) * 1000.0, 0.6);
    a.DateText("G5DWR", 0.6);
    a.Number("G5PEW", area);
    a.Number("G5DZP", rng.Int(1, 3), 0.5);
    a.Text("G5RZN", Format("WA1M/%08d/%d", rng.Int(1, 99999999), rng.Int(0, 9)));
    a.DateText("G5DWW", 0.4);
    a.Coded("G5OFU", 1);
    a.Coded("G5SPO", 5);
    a.Number("G5STA", rng.Int(1, 4));
    a.Text("G5NRK", Format("%d", rng.Int(1, 300)));
    a.Text("G5NZD", Cp1250(rng.Pick(kPlaces)), 0.1);
    a.Dates();

    // Documents and registry units are not in the file, so their relations are global.
    Rels r(object);
    // Maps the eight parcels of a cycle to its three addresses as 0, 0, 0, 1, 1, 1, 2, 2, so the
    // address belongs to the same cycle.
    if (rng.Chance(0.7))
        r.Local("G5RADR", Ident("ADR", parcel * kAddressesPerCycle / kParcelsPerCycle));
    if (rng.Chance(0.9))
        r.Global("G5RPWŁ", "PL.PZGiK.994", Format("PWL.%d", rng.Int(1, 200000)));
    r.Global("G5RKRG", "PL.PZGiK.994", Format("P.1412.%d.%d", rng.Int(1995, 2015), rng.Int(1, 3000)));
    if (rng.Chance(0.8))
        r.Global("G5RJDR", "PL.PZGiK.994", Format("JDR.%d", rng.Int(1, 90000)));
}

// Buildings are small rings within their parcel; some have a courtyard.
void MakeBuilding(uint64_t building, Rng& rng, CSwdeObject& object) {
    // The three buildings of a cycle stand on its parcels 0, 2 and 5, as 8 / 3 is cut to 2 and 16
    // / 3 to 5.
    const uint64_t parcel = building * kParcelsPerCycle / kBuildingsPerCycle;
    const ParcelPlace place = PlaceOf(parcel);
    General(object, "G5BUD", Ident("BUD", building), rng);
    // Repeated entries act as weights: four in ten buildings have 4 corners and one in ten has 12.
    static const int kCorners[] = {4, 4, 4, 4, 5, 6, 6, 8, 10, 12};
    const int n = rng.Pick(kCorners);
    const double radius = 5 + 3 * rng.Unit();
    Outline outline(object, Format("B%llu.", static_cast<unsigned long long>(building)));
    // The centre lies 5 m from that of the cell and the radius is below 8 m, so the corners stay
    // within about 13 m of the parcel's centre.
    outline.Ring(rng, n, place.north + 4, place.east - 3, radius, kVertexOuterContour);
    // With 6 or more corners the outer edges keep about 4.25 * cos 45 = 3 m from the centre, which
    // leaves room for a courtyard of 1.5 m.
    const bool courtyard = n >= 6 && rng.Chance(0.08);
    if (courtyard)
        outline.Ring(rng, 4, place.north + 4, place.east - 3, 1.5, kVertexInnerContour);

    Attrs a(object, rng);
    const double area = ShoelaceArea(object);
    a.Text("G5IDB", ParcelId(parcel) + Format(".%d_BUD", rng.Int(1, 4)));
    a.Coded("G5FUZ", 2);
    a.Number("G5WRT", rng.Int(50, 2000) * 1000.0, 0.3);
    a.DateText("G5DWR", 0.3);
    a.Number("G5RBB", rng.Int(1900, 2014));
    a.Number("G5RBM", rng.Int(1950, 2014));
    a.Number("G5PEW", Centimetres(area));
    a.Number("G5LKP", rng.Int(0, 2));
    a.Number("G5LKN", rng.Int(1, 5));
    // The multiplier from 1 to 4 is drawn anew and need not agree with G5LKN. An area of 120 with
    // 2 gives 192.
    a.Number("G5PEU", Centimetres(area * rng.Int(1, 4) * 0.8), 0.5);
    a.Number("G5SCN", rng.Int(1, 3), 0.7);
    a.Text("G5NAZ", Cp1250(rng.Pick(kBuildingNames)), 0.2);
    a.Coded("G5ZRD", 5);
    a.Number("G5STA", rng.Int(1, 4));
    a.Dates();

    Rels r(object);
    // Uses the building's ordinal as that of the address, which works because a cycle has three of
    // each. If the counts differed, the relation would need a ratio as in MakeParcel.
    if (rng.Chance(0.8))
        r.Local("G5RADR", Ident("ADR", building));
    if (rng.Chance(0.5))
        r.Global("G5RPWŁ", "PL.PZGiK.994", Format("PWL.%d", rng.Int(1, 200000)));
    r.Global("G5RKRG", "PL.PZGiK.994", Format("P.1412.%d.%d", rng.Int(1995, 2015), rng.Int(1, 3000)));
    if (rng.Chance(0.2))
        r.Global("G5RDOK", "PL.PZGiK.994", Format("DOK.%d", rng.Int(1, 50000)));
    if (rng.Chance(0.5))
        r.Global("G5RJDR", "PL.PZGiK.994", Format("JDR.%d", rng.Int(1, 90000)));
    // Always present, and it names the parcel whose place and identifier were used above.
    r.Local("G5RDZE", Ident("DZE", parcel));
}

// Boundary points sit at the corners of the parcel grid.
void MakePoint(uint64_t point, Rng& rng, CSwdeObject& object) {
    // The six points of a cycle belong to its parcels 0, 1, 2, 4, 5 and 6.
    const uint64_t parcel = point * kParcelsPerCycle / kPointsPerCycle;
    const ParcelPlace place = PlaceOf(parcel);
    General(object, "G5PZG", Ident("PZG", point), rng);
    object.vertices.SetSize(0);
    CSwdeVertex v;
    SwdeCopyField(v.pointId, Format("%s.%04d.%llu", place.unit, place.precinct,
                                    static_cast<unsigned long long>(point % 100000)));
    // Half a cell back from the centre is the south-west corner of the cell; the point lies up to
    // 2 m from it along each axis.
    v.pos.x = Centimetres(place.north - kCell / 2 + (rng.Unit() - 0.5) * 4);
    v.pos.y = Centimetres(place.east - kCell / 2 + (rng.Unit() - 0.5) * 4);
    object.vertices.Add(v);

    Attrs a(object, rng);
    // Read back from the vertex and not formatted again, so the attribute equals what the field
    // really holds.
    a.Text("G5NRP", std::string(SwdeField(v.pointId)));
    a.Text("G5OZR", Format("OZN.%d", rng.Int(1, 40)));
    a.Coded("G5STB", 4);
    a.Coded("G5ZRD", 5);
    a.Coded("G5BPP", 6);
    a.Number("G5RZG", rng.Int(1, 5));
    a.Text("G5IDP", Format("P.1412.%llu", static_cast<unsigned long long>(point)));
    a.DateText("G5DWP");
    a.Text("G5ISD", Format("P.1412.%d.%d", rng.Int(1995, 2015), rng.Int(1, 3000)), 0.3);
    a.Number("G5STA", rng.Int(1, 4));
    a.Dates();

    Rels r(object);
    r.Global("G5RKRG", "PL.PZGiK.994", Format("P.1412.%d.%d", rng.Int(1995, 2015), rng.Int(1, 3000)));
}

// An address has neither geometry nor relations, yet both lists are still emptied, since the
// object may hold those of an earlier one.
void MakeAddress(uint64_t address, Rng& rng, CSwdeObject& object) {
    General(object, "G5ADR", Ident("ADR", address), rng);
    object.vertices.SetSize(0);
    Attrs a(object, rng);
    a.Number("G5TAR", 1);
    a.Text("G5NAZ", "Polska");
    a.Text("G5KRJ", "PL");
    a.Text("G5WJD", "mazowieckie");
    a.Text("G5PWJ", Cp1250("miński"));
    a.Text("G5GMN", Cp1250(rng.Pick(kPlaces)));
    a.Text("G5ULC", Cp1250(rng.Pick(kStreets)), 0.9);
    a.Text("G5NRA", Format("%d", rng.Int(1, 250)));
    a.Text("G5NRL", Format("%d", rng.Int(1, 40)), 0.3);
    a.Text("G5MSC", Cp1250(rng.Pick(kPlaces)));
    a.Text("G5KOD", Format("05-%03d", rng.Int(300, 340)));
    a.Text("G5PCZ", Cp1250(rng.Pick(kPlaces)));
    a.Dates();
    // Nothing is added; the constructor alone empties the relation list.
    Rels r(object);
}

} // namespace

// Slots 0 to 7 are parcels, 8 to 10 buildings, 11 to 16 points and 17 to 19 addresses.
// MakeSurveyed splits the index at the same borders, and the two must change together.
const SynthType& CSynthData::TypeOf(uint64_t index) {
    const uint64_t slot = index % kCycle;
    const size_t type = slot < kParcelsPerCycle                                          ? 0
                        : slot < kParcelsPerCycle + kBuildingsPerCycle                   ? 1
                        : slot < kParcelsPerCycle + kBuildingsPerCycle + kPointsPerCycle ? 2
                                                                                         : 3;
    return Types()[type];
}

namespace {

// A coordinate moved by less than a centimetre, by an amount that depends on the coordinate alone, so that
// a vertex repeated to close a contour stays the same as its first.
double Reprojected(double v) {
    uint64_t bits = 0;
    // Copies the bit pattern, as reading a double through an integer pointer would break the
    // aliasing rules.
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= bits >> 31;
    bits *= 0x9E3779B97F4A7C15ull;
    bits ^= bits >> 29;
    // The top 53 bits become a fraction below 1, so the shift is never negative and stays under
    // 0.01.
    return v + 0.01 * static_cast<double>(bits >> 11) * 0x1.0p-53;
}

} // namespace

// Moves the coordinates only after the object is complete. Both modes thus make the same draws and
// the same attributes, and an area is still the one of the centimetre coordinates. Heights are
// left alone.
void CSynthData::Make(uint64_t index, CSwdeObject& object) const {
    MakeSurveyed(index, object);
    if (!fullPrecision)
        return;
    for (CSwdeVertex& vertex : object.vertices) {
        vertex.pos.x = Reprojected(vertex.pos.x);
        vertex.pos.y = Reprojected(vertex.pos.y);
    }
}

void CSynthData::MakeSurveyed(uint64_t index, CSwdeObject& object) const {
    // The multiplier is odd, so the product differs for every 64-bit index and no two objects of
    // one seed start from the same state. Object 0 starts from the seed itself.
    Rng rng(seed ^ (index * 0xD1B54A32D192ED03ull));
    // Turns the index into an ordinal within its type. Index 47 is cycle 2, slot 7, so parcel 2 *
    // 8 + 7 = 23; index 53 is slot 13, which leaves 2 after the parcels and buildings, so point 2
    // * 6 + 2 = 14.
    const uint64_t cycle = index / kCycle;
    uint64_t slot = index % kCycle;
    if (slot < kParcelsPerCycle)
        return MakeParcel(cycle * kParcelsPerCycle + slot, rng, object);
    slot -= kParcelsPerCycle;
    if (slot < kBuildingsPerCycle)
        return MakeBuilding(cycle * kBuildingsPerCycle + slot, rng, object);
    slot -= kBuildingsPerCycle;
    if (slot < kPointsPerCycle)
        return MakePoint(cycle * kPointsPerCycle + slot, rng, object);
    slot -= kPointsPerCycle;
    MakeAddress(cycle * kAddressesPerCycle + slot, rng, object);
}

} // namespace swdesynth
