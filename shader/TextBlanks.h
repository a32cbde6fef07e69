// The blanks between the tokens of a shader file's directive lines and of a
// compiler's log lines: space, \t, \v, \f, and \r (what is left of a CR LF
// line end read as LF). No GL.
#pragma once

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
