#pragma once

// Qt's own Spanish for its standard texts ("Aceptar" on a box's button), from the system's Qt
// translations. Loaded once; says so on the terminal when the translations are not installed.
void LoadSpanishStandardTexts();
