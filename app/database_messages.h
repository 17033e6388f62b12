// Texts shown when a compare is asked for before both person databases exist. Shared by the
// desktop's compare dialog and kinfold-cli compare.
#pragma once

inline constexpr const char kYourDatabaseMissing[] =
    "You have not chosen your GEDCOM file. First click Your GEDCOM File Button";
inline constexpr const char kTheirDatabaseMissing[] =
    "You have not chosen their GEDCOM file. First click Their GEDCOM File Button";
