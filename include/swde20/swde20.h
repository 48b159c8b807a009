/* The C interface of swde20, for hosts that cannot use the C++ classes: programs in C, and C#, Delphi or
 * Python through P/Invoke, external functions or ctypes. Handles are opaque; every text is passed in the
 * encoding the call names (SWDE20_UTF8 or SWDE20_CP1250), and a text the file cannot hold is refused.
 *
 *     swde20_exporter* e = swde20_new("out.swd", "out.swd.log", "/tmp/", "2000-6", "1412", "Jan Kowalski",
 *                                     "GIS", "", SWDE20_UTF8);
 *     swde20_read_config(e, "/etc/swde/", "swde.ini", "", "swde-id.ini", SWDE20_UTF8);
 *     swde20_open(e);
 *     ... swde20_export(e, object) for every object ...
 *     swde20_close(e, 1);
 *     swde20_free(e);
 *
 * Every call that can fail returns SWDE20_OK (0) or the category of its error, whose message
 * swde20_last_error gives. An exporter is used by one thread at a time. */
#ifndef SWDE20_SWDE20_H
#define SWDE20_SWDE20_H

#include "swde20/SwdeApi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct swde20_exporter swde20_exporter;
typedef struct swde20_object swde20_object;

/** The encoding of the texts a call passes or asks for. */
enum swde20_encoding { SWDE20_UTF8 = 0, SWDE20_CP1250 = 1 };

/** What a call's error means for the run (0 is success). */
enum swde20_result {
    SWDE20_OK = 0,
    SWDE20_CONFIGURATION = 1, /**< the configuration cannot be read or used; nothing is written */
    SWDE20_OBJECT = 2,        /**< the object was rejected; the export goes on with the next one */
    SWDE20_WRITE = 3,         /**< a file could not be opened, written or closed */
    SWDE20_USAGE = 4          /**< a call out of order, or an argument the call cannot take */
};

/** Vertex flags: an arc starts here, an outer contour starts here, an inner contour starts here. */
enum swde20_vertex_flags { SWDE20_ARC = 0x0008, SWDE20_OUTER = 0x0100, SWDE20_INNER = 0x0200 };

/** An exporter writing the SWDE file `export_path` and appending to the report `report_path`; its
 *  temporary file goes to `temp_dir` (a prefix: give it with its separator). `coord_sys` names the
 *  coordinate system of the configuration; `tr`, `to`, `zn` and `zr` are the SN items TR (the issuing
 *  unit, used when no other item gives it), TO (who made the file), ZN and ZR (the source system; the
 *  identification number file may replace ZR); null for empty. Null when a text cannot be converted. */
SWDE20_API swde20_exporter* swde20_new(const char* export_path, const char* report_path, const char* temp_dir,
                                       const char* coord_sys, const char* tr, const char* to, const char* zn,
                                       const char* zr, int encoding);
/** Closes what the exporter left open, removes its temporary file unless the export was closed, and
 *  frees it. */
SWDE20_API void swde20_free(swde20_exporter* exporter);

/** Adds an SN item of the host ("ZD" is written only when `enabled`). */
SWDE20_API int swde20_add_sn_item(swde20_exporter* exporter, const char* name, const char* value, int enabled,
                                  int encoding);
/** Fixes the time of the report's banner and of the SN items DN and HR, for reproducible files. */
SWDE20_API void swde20_set_time(swde20_exporter* exporter, int year, int month, int day, int hour, int minute,
                                int second);
/** Line ends of the files: CR LF (the default) or LF when `lf` is not 0. */
SWDE20_API void swde20_set_lf(swde20_exporter* exporter, int lf);

/** Reads the configuration `sys_dir` + `ini_name`, with its copies `sys_dir` + "Users" + `ini_name` and
 *  `alt_dir` + `ini_name` merged over it, after the identification number file `sys_dir` + `id_file`. */
SWDE20_API int swde20_read_config(swde20_exporter* exporter, const char* sys_dir, const char* ini_name,
                                  const char* alt_dir, const char* id_file, int encoding);
/** Opens the report with its banner and the export. */
SWDE20_API int swde20_open(swde20_exporter* exporter);
/** Writes the object's record (the object is only read). */
SWDE20_API int swde20_export(swde20_exporter* exporter, const swde20_object* object);
/** Closes the export, assembling the SWDE file when `write` is not 0, and the report. */
SWDE20_API int swde20_close(swde20_exporter* exporter, int write);
/** The number of objects written so far. */
SWDE20_API int swde20_exported_count(const swde20_exporter* exporter);
/** The message of the last error of the exporter (its detail on the lines after it), "" after a success;
 *  valid until the next call on the exporter. */
SWDE20_API const char* swde20_last_error(swde20_exporter* exporter, int encoding);

/** An object of the application type `app_code` with its identifiers; null when a text cannot be
 *  converted or does not fit its field. */
SWDE20_API swde20_object* swde20_object_new(const char* app_code, const char* ident, const char* ident2,
                                            int encoding);
SWDE20_API void swde20_object_free(swde20_object* object);
/** The state that closes the record header: 11 when `flag` is not 0, 12 otherwise (the default). */
SWDE20_API void swde20_object_set_header_flag(swde20_object* object, int flag);
/* The object's texts must fit their fields (identifiers and names 32 characters, `ident` 63, a text value
 * 255); a text that does not, or cannot be converted, gives SWDE20_USAGE and changes nothing. */

/** Appends a vertex; `z` of 1e30 or more means no height, `flags` a sum of swde20_vertex_flags. */
SWDE20_API int swde20_object_add_vertex(swde20_object* object, const char* point_id, double x, double y,
                                        double z, int flags, int encoding);
/** Appends an attribute value: a text, a number or a date and time. */
SWDE20_API int swde20_object_add_text(swde20_object* object, const char* name, const char* text,
                                      int encoding);
SWDE20_API int swde20_object_add_number(swde20_object* object, const char* name, double number, int encoding);
SWDE20_API int swde20_object_add_date(swde20_object* object, const char* name, int year, int month, int day,
                                      int hour, int minute, int second, int encoding);
/** Appends a relation: a local one when `local_id` is not empty, else a global one of two parts. */
SWDE20_API int swde20_object_add_relation(swde20_object* object, const char* name, const char* local_id,
                                          const char* global_id1, const char* global_id2, int encoding);

#ifdef __cplusplus
}
#endif

#endif
