// The message table (UTF-8 here, Windows-1250 when handed out) and the message formatter.
#include "swde20/SwdeMessages.h"

#include "common/SwdeText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace swde20 {

namespace {
// Looks messages up by number and fills in their arguments. The table is converted to Windows-1250
// as a whole on first use; SwdeMessage then picks the text by its position, and SwdeFormatMsg
// passes it to SwdeFormat. That function walks the pattern once, lets ParsePrintf read each
// conversion and AppendArg write the argument. Patterns may take arguments in order (%s, %d) or by
// number (%1, %2!d!).
struct MessageEntry {
    int id;
    const char* text;
};

// "ORVENTA" is the host product's name as the messages give it.
const MessageEntry kMessages[] = {
    {3001, "Błąd otwarcia pliku %s!"},
    {3002, "Błąd zamknięcia pliku %s!"},
    {3003, "Ostrzeżenie:"},
    {3004, "Błąd:"},
    {3005, "Błąd zapisu do pliku eksportu!"},
    {3006, "Błąd zapisu do pliku raportu!"},
    {3007, "Brak informacji o kodzie w pliku '%s'! Obiekt został odrzucony. Kod SWDE: %s"},
    {3008, "Brak pliku %s w katalogu systemowym!"},
    {3009, "Czytanie pliku konfiguracyjnego:"},
    {3010, "Nieznany typ atrybutu %1, linia pliku .INI %2!d! !"},
    {3011, "Nieznany typ bazowy rekordu %1, linia pliku .INI %2!d! !"},
    {3012, "Błąd konwersji pola '%1', linia pliku .INI %2!d! !"},
    {3013, "Przynależność"},
    {3014, "Plik .INI: obiekt przed linią %1!d! zawiera puste pole typu aplikacyjnego!"},
    {3015, "Numer tablicy"},
    {3016, "Po znaku '=' brak wartości, linia pliku .INI %d !"},
    {3017, "Brak atrybutu '%s' na liście eksportowanych atrybutów. Kod obiektu '%s' !"},
    {3018, "Brak definicji słownika dla atrybutu!\nKod obiektu: %s, atrybut : %s"},
    {3019, "Numer metody"},
    {3020, "Błąd odczytu pliku '%1'%!"},
    {3021, "Błąd otwarcia pliku tymczasowego:\n%s"},
    {3022, "W pliku %s brak danych o układzie współrzędnych '%s' !"},
    {3023, "Nieznana metoda tworzenia identyfikatora działki '%d' w pliku '%s' !"},
    {3024, "Ostatni punkt (%d) nie może być początkiem łuku! X=%df, Y=%df"},
    {3025, "Kontur obszaru jest oznaczony jako zewn. i wewn."},
    {3026, "W pliku %s brak definicji tablicy nr %d (kod %s)!"},
    {3027, "\n//--------------------------------------------------------------------------------\n"
           "Data: %s, Czas: %s\nRaport z eksportu pliku w formacie SWDE 2.0.\n\n"},
    {3028, "W pliku %s dla słownika %d nie zdefiniowano wartości odpowiadającej\n"
           "wartościom '%s' i '%s' z bazy ORVENTA!"},
    {3029, "Brak słownika uproszczonych oznaczeń użytków!"},
    {3030, "Wartość atrybutu '%s' = '%s'zostala zmieniona na '%s'! Kod obiektu: '%s'"},
    {3031, "Brak słownika oznaczeń klasoużytków !"},
    {3032, "Metoda tworzenia atrybutu"},
    {3033, "Wartość pola '%1' poza dopuszczalnym zakresem! Linia pliku .INI %2!ld!"},
    {3034, "W pliku %s dla słownika %d nie zdefiniowano wartości odpowiadającej\n"
           "wartości '%s' z bazy ORVENTA! Kod obiektu: %s"},
    {3035, "Tworzenie identyfikatora punktu granicznego - niepoprawny prefiks: '%s'!"},
    {3036, "Współrzędne punktu %1!d! nie są liczbami skończonymi: X=%2, Y=%3! Obiekt został odrzucony."},
    {3037,
     "Konwersji obiektu '%1' z pliku '%2' nie można zapisać w pliku SWDE: %3! Obiekt został odrzucony."},
    {3038, "niedozwolony kod '%1'"},
    {3039, "nieznany typ bazowy rekordu"},
    {3040, "nieznany typ atrybutu '%1'"},
    {3041,
     "Wartość atrybutu '%s' zawiera znak sterujący o kodzie %d! Kod obiektu '%s'. Obiekt został odrzucony."},
    {3042, "Pozycji '%1' sekcji SN nie można zapisać w pliku SWDE: %2!"},
    {3043, "znak sterujący o kodzie %1!d!"},
    {3044, "Typy aplikacyjne '%1' (%2) i '%3' (%4) różnią się tylko wielkością liter, a mają różne typy "
           "bazowe rekordu: %5 i %6! Sekcja ST opisuje jeden typ obiektu jednym typem bazowym."},
    {3045, "Plik '%1' jest zapisany w UTF-8, a znaku %2 z linii %3!d! nie ma w kodzie Windows-1250!"},
    {3046, "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: %1!d!)! "
           "Obiekt został odrzucony."},
    {3047, "Rekord liniowy (RL) wymaga co najmniej dwóch punktów geometrii (punktów obiektu: %1!d!)! "
           "Obiekt został odrzucony."},
    {3048, "Rekord liniowy (RL) jest jedną linią, a punkt %1!d! obiektu zaczyna kolejną część! "
           "Obiekt został odrzucony."},
    {3049, "Kontur %1!d! obiektu wymaga co najmniej trzech punktów (punktów konturu: %2!d!)! "
           "Obiekt został odrzucony."},
    {3050, "Ostatni punkt (%1!d!) ma identyfikator '%2' pierwszego punktu, ale inne współrzędne: X=%3, Y=%4 "
           "zamiast X=%5, Y=%6! Obiekt został odrzucony."},
    {3051, "Atrybut '%s' typu %s nie może przyjąć wartości liczbowej i został zapisany bez wartości. "
           "Kod obiektu '%s' !"},
    {3052, "Atrybut '%s' typu %s nie może przyjąć daty i został zapisany bez wartości. Kod obiektu '%s' !"},
    {3053, "Niewłaściwa kolejność wywołań eksportera: %1 bez wcześniejszego %2!"},
    {3054, "Relacja '%s' obiektu '%s', '%s' nie ma identyfikatora obiektu wskazywanego i nie została "
           "zapisana. Kod obiektu '%s' !"},
    {3387, "Brak relacji '%s' na liście eksportowanych relacji. Kod obiektu '%s' !"},
    {3388, "Nieznany typ relacji: '%s' w pliku '%s'. Dopuszczalne wartości 'E', 'R', 'S'. Numer linii: %d"},
};

// The argument's own kind decides how it is printed, and the pattern's letter only refines it, so
// a letter that does not match the argument cannot make snprintf read the wrong type. Texts are
// appended whole, without width or precision.
void AppendArg(std::string& out, const SwdeFmtArg& arg, char conversion, const std::string& spec) {
    char buf[512];
    int n = 0;
    switch (arg.kind) {
    case SwdeFmtArg::kText:
        out += arg.text;
        return;
    case SwdeFmtArg::kInt:
        if (conversion == 'f' || conversion == 'g' || conversion == 'e')
            n = std::snprintf(buf, sizeof buf, (spec + conversion).c_str(), static_cast<double>(arg.integer));
        else
            n = std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), static_cast<long long>(arg.integer));
        break;
    case SwdeFmtArg::kDouble:
        if (conversion == 'f' || conversion == 'g' || conversion == 'e')
            n = std::snprintf(buf, sizeof buf, (spec + conversion).c_str(), arg.real);
        else
            n = std::snprintf(buf, sizeof buf, "%.15g", arg.real);
        break;
    }
    if (n > 0)
        out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// A printf conversion at pattern[i] (just after '%'): flags, width and precision are kept for numbers,
// length modifiers are dropped. Returns the index after the conversion character.
size_t ParsePrintf(const char* pattern, size_t i, std::string& spec, char& conversion) {
    spec = "%";
    // The test for the terminator must come first, because strchr also finds the zero that ends
    // its own list and the scan would run past the pattern.
    while (pattern[i] && std::strchr("-+ #0123456789.", pattern[i]))
        spec += pattern[i++];
    while (pattern[i] && std::strchr("hlLqjzt", pattern[i]))
        ++i;
    conversion = pattern[i];
    // At the end of the pattern the index stays on the terminator, so the caller's loop stops
    // there. Otherwise "-5ld" gives the spec "%-5", the conversion 'd' and the index after it.
    return pattern[i] ? i + 1 : i;
}
} // namespace

bool SwdeIsWarningCode(int code) {
    // A code missing from this list does not count as a warning, so a new warning code has to be
    // added here too.
    return code == kWarnNoAttribute || code == kWarnUnknownIdMethod || code == kWarnValueChanged ||
           code == kWarnNoRelation || code == kWarnNoDictValue || code == kWarnValueNotHeld ||
           code == kWarnRelationWithoutTarget;
}

const char* SwdeMessageUtf8(int id) {
    for (const MessageEntry& entry : kMessages) {
        if (entry.id == id)
            return entry.text;
    }
    return nullptr;
}

namespace {
// The table in Windows-1250, converted once: warnings are formatted for every record that raises them.
const std::vector<std::string>& Cp1250Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> converted;
        for (const MessageEntry& entry : kMessages) {
            std::string text;
            // A text that cannot be converted becomes empty but still takes its place, because
            // SwdeMessage uses one index for both this vector and kMessages.
            if (!SwdeUtf8ToCp1250(entry.text, text))
                text.clear();
            converted.push_back(std::move(text));
        }
        return converted;
    }();
    return texts;
}
} // namespace

COrvString SwdeMessage(int id) {
    for (size_t i = 0; i < sizeof kMessages / sizeof kMessages[0]; ++i) {
        // An unknown number gives an empty string here, where SwdeMessageUtf8 gives null.
        if (kMessages[i].id == id)
            return COrvString(Cp1250Texts()[i]);
    }
    return COrvString();
}

COrvString SwdeFormat(const char* pattern, std::initializer_list<SwdeFmtArg> args) {
    std::vector<SwdeFmtArg> argv(args);
    std::string out;
    // Only conversions without a number advance this counter; %1 to %9 pick their argument
    // directly and leave it alone.
    size_t next = 0;
    for (size_t i = 0; pattern && pattern[i];) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        char p = pattern[i + 1];
        // "%!" writes a plain '!', so a message can put one right after other text without it
        // being read as the start of a format.
        if (p == '%' || p == '!') {
            out += p;
            i += 2;
        } else if (p >= '1' && p <= '9') {
            // One digit is read, so "%12" is argument 1 followed by the text "2". A width from 1
            // to 9 directly after '%' is therefore taken as an argument number too, while "%05d"
            // still reaches the printf branch.
            size_t index = static_cast<size_t>(p - '1');
            i += 2;
            std::string spec = "%";
            char conversion = 's';
            if (pattern[i] == '!') {
                // For "%2!d!" the part between the marks is parsed as "d" and the scan resumes
                // after the second mark. Without a later '!' the mark is ordinary text, as in "%3!
                // Obiekt". A message with a bare number followed by '!' must hence have no other
                // '!' further on, or everything up to it would be swallowed as a format.
                const char* close = std::strchr(pattern + i + 1, '!');
                if (close) {
                    ParsePrintf(pattern, i + 1, spec, conversion);
                    i = static_cast<size_t>(close - pattern) + 1;
                }
            }
            // A number beyond the arguments given writes nothing, and the placeholder itself
            // disappears from the text.
            if (index < argv.size())
                AppendArg(out, argv[index], conversion, spec);
        } else if (p == '\0') {
            // A single '%' at the very end is kept as it is.
            out += c;
            ++i;
        } else {
            std::string spec;
            char conversion = 0;
            // The conversion is consumed even when the arguments have run out, so the rest of the
            // pattern is still written.
            i = ParsePrintf(pattern, i + 1, spec, conversion);
            if (next < argv.size())
                AppendArg(out, argv[next++], conversion, spec);
        }
    }
    return COrvString(std::move(out));
}

COrvString SwdeFormatMsg(int id, std::initializer_list<SwdeFmtArg> args) {
    // The pattern is already in Windows-1250 and text arguments are appended byte for byte, so
    // they must be in that encoding too. An unknown number gives an empty result whatever the
    // arguments.
    COrvString pattern = SwdeMessage(id);
    return SwdeFormat(pattern.c_str(), args);
}

} // namespace swde20
