// ZShader: an axial shading in device RGB between two points of view coordinates, coloured by a
// ZShadingFunction and extended at neither end: ZDrawingContext::DrawShading paints it over the
// current clip, and nothing before the start point or past the end point. The shader does not
// keep the function: the caller keeps it alive while the shader is drawn.
#pragma once

#include <boost/shared_ptr.hpp>

#include "ZPoint.h"
#include "ZShadingFunction.h"

namespace tarvo {

class ZShader {
 public:
  ZShader(const ZPoint& start, const ZPoint& end, const boost::shared_ptr<ZShadingFunction>& function);
  virtual ~ZShader();
  ZShader(const ZShader&) = delete;
  ZShader& operator=(const ZShader&) = delete;

  CGShadingRef GetCGShading() const { return mShading; }  // null without a function

 private:
  CGShadingRef mShading;
};

}  // namespace tarvo
