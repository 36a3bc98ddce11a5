#pragma once

#include "engine/core/base/VLGeometry.h"

// The content scale factor: pixels per point, 1 on normal screens and 2 on retina ones. The director keeps
// it (VLDirector::setContentScaleFactor); whatever turns points into pixels or back reads it here.
float vlContentScaleFactor();

// Points times the factor give pixels; pixels over the factor give points.
CGPoint vlPointsToPixels(CGPoint point);
CGSize vlPointsToPixels(CGSize size);
CGRect vlPointsToPixels(const CGRect& rect);
CGPoint vlPixelsToPoints(CGPoint point);
CGSize vlPixelsToPoints(CGSize size);
CGRect vlPixelsToPoints(const CGRect& rect);
