"""swde20 from Python through ctypes: the example of docs/library.md, run as a test.

Usage: capi_example.py LIBRARY WORK_DIR/
"""
import ctypes
import os
import sys

UTF8 = 0
OK = 0


def load(path):
    lib = ctypes.CDLL(path)
    p, s, i, d = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_double
    signatures = {
        "swde20_new": (p, [s, s, s, s, s, s, s, s, i]),
        "swde20_free": (None, [p]),
        "swde20_set_time": (None, [p, i, i, i, i, i, i]),
        "swde20_read_config": (i, [p, s, s, s, s, i]),
        "swde20_open": (i, [p]),
        "swde20_export": (i, [p, p]),
        "swde20_close": (i, [p, i]),
        "swde20_last_error": (s, [p, i]),
        "swde20_object_new": (p, [s, s, s, i]),
        "swde20_object_free": (None, [p]),
        "swde20_object_add_vertex": (i, [p, s, d, d, d, i, i]),
        "swde20_object_add_text": (i, [p, s, s, i]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def main(library, work):
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "swde.ini"), "w", encoding="utf-8") as ini:
        ini.write("[COORDINATE SYSTEM]\nV=2000/18,układ 2000 strefa 6,2000\n"
                  "[OBJECT]\nC=PKT,Punkt,G5PZG,,RP,1\nA=G5NRP,ZN\n")
    with open(os.path.join(work, "id.ini"), "w", encoding="utf-8") as ids:
        ids.write("[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n")

    lib = load(library)
    u = lambda text: text.encode("utf-8")
    out = os.path.join(work, "out.swd")
    exporter = lib.swde20_new(u(out), u(out + ".log"), u(work), b"2000", b"1412", u("Jan Kowalski"),
                              b"GIS", b"", UTF8)
    lib.swde20_set_time(exporter, 2015, 3, 7, 9, 5, 3)
    results = [lib.swde20_read_config(exporter, u(work), b"swde.ini", b"", b"id.ini", UTF8),
               lib.swde20_open(exporter)]
    point = lib.swde20_object_new(b"G5PZG", b"P.1", b"", UTF8)
    lib.swde20_object_add_vertex(point, b"1", 5712345.67, 6543210.12, 1e30, 0, UTF8)
    lib.swde20_object_add_text(point, b"G5NRP", u("Łąka"), UTF8)
    results.append(lib.swde20_export(exporter, point))
    results.append(lib.swde20_close(exporter, 1))
    error = lib.swde20_last_error(exporter, UTF8).decode("utf-8")
    lib.swde20_object_free(point)
    lib.swde20_free(exporter)

    with open(out, "rb") as swd:
        text = swd.read().decode("iso-8859-2")
    if results != [OK] * 4 or "  D, G5NRP, D,Łąka\r\n" not in text or "SWDEXC," not in text:
        print("capi_example: failed:", results, error, file=sys.stderr)
        return 1
    print("capi_example: the SWDE file holds the object")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
