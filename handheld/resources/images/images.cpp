#include "handheld/resources/images/images.h"
