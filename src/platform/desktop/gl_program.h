// A linked OpenGL shader program with its uniform locations looked up by name once. Needs a
// current GL 3.3 core context for its whole life; compile and link failures throw with the
// driver's log, so a broken shader names itself instead of drawing nothing.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace desktop {

class GlProgram {
 public:
  // [name] is only used in error messages.
  GlProgram(const char* vertexSource, const char* fragmentSource, std::string name);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void Use() const { glUseProgram(id_); }
  // The location of uniform [name]; -1 (ignored by glUniform*) when the shader does not use it.
  GLint Uniform(const std::string& name);
  GLuint Id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::string name_;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace desktop
