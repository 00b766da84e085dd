"""The tools' usage screens, as the cases expect them on standard output.

Each screen is the banner line, an empty line and the help lines, every line
with CR LF behind it. LINEPICK prints an empty line before its screen; that
line belongs to the run, not to the screen, and the cases write it themselves.
The banner carries the version of the project() line of the top
CMakeLists.txt, which the build compiles into the programs.
"""
import os
import re

from records import crlf

_TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
with open(os.path.join(_TOP, "CMakeLists.txt"), encoding="utf-8") as _f:
    VERSION = re.search(r"^project\(\S+ VERSION (\S+)", _f.read(), re.M).group(1).encode()

_SCREENS = {
    "tabscan": (
        b"TABSCAN " + VERSION + b"  Report on the MHS directory file NETDIR.TAB",
        b"TABSCAN  Create a quick report file on the MHS NetDir.Tab file",
        b"syntax:  TABSCAN",
        b"Reads MV environment variable to find MHS subdirectory.",
        b"Outputs the configuration info to  MHSHostName.MHS",
        b"Creates a LM.NEW which is a list of all Local/Remote users for adding",
        b"  to Futurus's LiteMail LM.REM  file format.",
        b"  Note: Will add users to LM.REM, if their FullName starts with a -.",
    ),
    "linepick": (
        b"LINEPICK " + VERSION + b"  Text list search",
        b"LINEPICK  Utility to display text lines that match specified search text",
        b"  Syntax:   LINEPICK  SearchText",
        b"  Example:  LINEPICK  Kelverton",
        b"Quotes around SearchString is acceptable.",
        b"SearchString is not case sensitive.",
        b"It will look for the specified Search Text in the file specified by",
        b"the environment variable  LINEPICK.",
        b"Example command to set variable:    SET LINEPICK = H:\\PUBLIC\\INFO\\PHONE.TXT",
    ),
}


def usage(tool):
    """The usage screen of tool ("tabscan" or "linepick")."""
    banner, *lines = _SCREENS[tool]
    return crlf(banner, b"", *lines)
