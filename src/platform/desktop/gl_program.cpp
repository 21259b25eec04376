/*
 * Compiles two shader sources, links them into a program and caches uniform locations by name. A
 * constructor that returns leaves a usable program; one that throws has released its GL objects
 * itself, since the destructor does not run then.
 */
#include "platform/desktop/gl_program.h"

#include <stdexcept>
#include <vector>

namespace desktop {

namespace {

// Returns a compiled shader that the caller must delete, or throws after deleting it. The log
// buffer has at least one zeroed byte, so the message is a valid string even when the driver gives
// no log.
GLuint Compile(GLenum kind, const char* source, const std::string& name) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  glDeleteShader(shader);
  throw std::runtime_error("shader " + name +
                           (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                           " does not compile: " + log.data());
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource, std::string name)
    : name_(std::move(name)) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name_);
  GLuint fs = 0;
  try {
    fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name_);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The linked program no longer needs the shader objects. GL keeps an attached shader until its
  // program is deleted, so both can be released before the link status is known.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
    glGetProgramInfoLog(id_, length, nullptr, log.data());
    glDeleteProgram(id_);
    throw std::runtime_error("shader " + name_ + " does not link: " + log.data());
  }
}

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

GLint GlProgram::Uniform(const std::string& name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint location = glGetUniformLocation(id_, name.c_str());
  // A location of -1 is cached as well, so an unused name is not asked of the driver again.
  uniforms_.emplace(name, location);
  return location;
}

}  // namespace desktop
