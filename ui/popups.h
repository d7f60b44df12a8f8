// Pop-up windows that save what they cover and put it back.
#pragma once

/// The author window; returns after O.K. or Enter.
void AuthorWindow();
/// The help window; returns after O.K. or Enter.
void HelpWindow();
/// Draws the please-wait notice, saving what it covers in SavedImage, and returns at once.
void PleaseWait();
/// Puts back what the please-wait notice covered (from SavedImage).
void ClosePleaseWait();

/// The end of a dialog once O.K. or Enter was given: forgets the key, shows O.K. pressed until
/// the left button is let go, puts back what the dialog covered (saved with its top left at
/// (x, y)) and confines the pointer to the menu panel again.
void CloseDialog(int x, int y, void*& block);
