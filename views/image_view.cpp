#include "views/image_view.h"

// Being written.
void ImageView() {}
