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
