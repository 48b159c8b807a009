/* The C interface end to end, from C and against the shared library: a configuration, one exported
 * object, a rejected one, texts refused before they reach the library, a call out of order, and the
 * SWDE file with its converted letters and checksum line. Usage: swde20_capi_test WORK_DIR/ */
#include <swde20/swde20.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Raised by a CHECK that fails and read at the end of main, where any value but zero becomes exit
   status 1. */
static int failures = 0;

/* A failed check is printed and counted, then the test goes on, so one run can show several
   failures. It guards nothing after it: e and file need their own null tests in main. */
#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                          \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

/* Joins dir and name with nothing between them, so dir must end in a separator. A file that cannot
   be opened ends the program with status 2, apart from the 1 of failed checks. */
static void write_text(const char* dir, const char* name, const char* text) {
    char path[1024];
    snprintf(path, sizeof path, "%s%s", dir, name);
    FILE* f = fopen(path, "wb");
    if (!f) {
        perror(path);
        exit(2);
    }
    fputs(text, f);
    fclose(f);
}

/* Returns a static buffer, which must not be freed and which the next call overwrites. At most
   65535 bytes are read, to leave room for the terminator that strstr and strcmp need. */
static char* read_all(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    static char buffer[1 << 16];
    *size = fread(buffer, 1, sizeof buffer - 1, f);
    buffer[*size] = '\0';
    fclose(f);
    return buffer;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: swde20_capi_test WORK_DIR/\n");
        return 2;
    }
    const char* dir = argv[1];
    write_text(dir, "swde.ini",
               "[COORDINATE SYSTEM]\nV=2000/18,strefa 6,2000\n"
               "[OBJECT]\nC=PKT,Punkt,G5PZG,,RP,1\nA=G5NRP,ZN\nR=G5RKRG,R\n");
    write_text(dir, "id.ini", "[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n");
    char out[1024], report[1024];
    snprintf(out, sizeof out, "%sout.swd", dir);
    snprintf(report, sizeof report, "%sout.swd.log", dir);

    swde20_exporter* e = swde20_new(out, report, dir, "2000", "1412", "Jan Kowalski", "GIS", "", SWDE20_UTF8);
    CHECK(e != NULL);
    if (!e)
        return 1;
    swde20_set_time(e, 2015, 3, 7, 9, 5, 3);
    /* The texts expected below hold bare \n and would not match CR LF line ends. */
    swde20_set_lf(e, 1);
    CHECK(swde20_add_sn_item(e, "ZD", "Obręb 0001", 1, SWDE20_UTF8) == SWDE20_OK);
    CHECK(swde20_read_config(e, dir, "swde.ini", "", "id.ini", SWDE20_UTF8) == SWDE20_OK);
    CHECK(strcmp(swde20_last_error(e, SWDE20_UTF8), "") == 0);
    swde20_object* early = swde20_object_new("G5PZG", "P.0", "", SWDE20_UTF8);
    CHECK(swde20_export(e, early) == SWDE20_USAGE); /* before swde20_open */
    swde20_object_free(early);

    CHECK(swde20_open(e) == SWDE20_OK);
    swde20_object* point = swde20_object_new("G5PZG", "P.1", "", SWDE20_UTF8);
    CHECK(point != NULL);
    /* The third coordinate, 1e30, comes out as the empty last field of "5712345.67,6543210.12,;"
       below. */
    CHECK(swde20_object_add_vertex(point, "1", 5712345.67, 6543210.12, 1e30, 0, SWDE20_UTF8) == SWDE20_OK);
    CHECK(swde20_object_add_text(point, "G5NRP", "Łąka", SWDE20_UTF8) == SWDE20_OK);
    CHECK(swde20_object_add_relation(point, "G5RKRG", "K.1", "", "", SWDE20_UTF8) == SWDE20_OK);
    /* A character Windows-1250 lacks, and a text too long for its field, change nothing. */
    CHECK(swde20_object_add_text(point, "G5NRP", "Peña", SWDE20_UTF8) == SWDE20_USAGE);
    CHECK(swde20_object_add_text(point, "G5NAZWA_DLUZSZA_NIZ_TRZYDZIESCI_DWA", "x", SWDE20_UTF8) ==
          SWDE20_USAGE);
    CHECK(swde20_export(e, point) == SWDE20_OK);

    swde20_object* unknown = swde20_object_new("G5XXX", "X.1", "", SWDE20_UTF8);
    CHECK(swde20_export(e, unknown) == SWDE20_OBJECT);
    CHECK(strstr(swde20_last_error(e, SWDE20_UTF8), "Brak informacji o kodzie") != NULL);
    CHECK(strstr(swde20_last_error(e, SWDE20_UTF8), "został odrzucony") != NULL);
    /* Neither the early export nor the rejected object may raise the count. */
    CHECK(swde20_exported_count(e) == 1);

    CHECK(swde20_close(e, 1) == SWDE20_OK);
    /* This point was accepted while the export was open, so only the close can explain the
       refusal. It must not be freed before this call. */
    CHECK(swde20_export(e, point) == SWDE20_USAGE);
    CHECK(strstr(swde20_last_error(e, SWDE20_UTF8), "Export") != NULL);
    swde20_object_free(point);
    swde20_object_free(unknown);
    swde20_free(e);

    size_t size = 0;
    const char* file = read_all(out, &size);
    CHECK(file != NULL);
    if (file) {
        CHECK(strncmp(file, "SWDE.w.2.00.(C) GUGiK 2000;\n", 28) == 0);
        /* The literal is split because a hex escape takes in all hex digits after it, so the b
           would become part of \xEA. */
        CHECK(strstr(file, "  NS, ZD, Obr\xEA"
                           "b 0001\n") != NULL);
        /* One unbroken text also proves that the two refused attributes left no line behind. The ą
           must be B1, its ISO-8859-2 byte; Windows-1250 has B9. */
        CHECK(strstr(file, "RP,,G5PZG,P.1,,12;\n  P, G, 5712345.67,6543210.12,;\n  D, G5NRP, D,\xA3\xB1ka\n"
                           "  WL, G5RKRG, K.1;\nX;\n") != NULL);
        /* "SWDEXC," has 7 characters, so sum[7] is the first one of the checksum. Finding it also
           means size is at least 7, which keeps size - 3 inside the buffer. */
        const char* sum = strstr(file, "SWDEXC,");
        CHECK(sum != NULL && sum[7] >= '0' && sum[7] <= '9' && strcmp(file + size - 3, ";\n\n") == 0);
    }
    if (failures == 0)
        printf("swde20_capi_test: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
