// The page's editor of Kelmira.glsl: CodeMirror with line numbers, GLSL
// highlighting inside the file's blocks (the text outside them is prose, as
// the program reads it), Tab indenting, search and replace, and the shader
// file's diagnostics underlined at their places. Bundled by scripts/web.sh
// into kelmira-editor.js, which sets window.KelmiraEditor; kelmira-page.js
// uses nothing else of it.
import {defaultKeymap, history, historyKeymap, indentWithTab} from '@codemirror/commands';
import {bracketMatching, HighlightStyle, indentOnInput, indentUnit, StreamLanguage,
  syntaxHighlighting} from '@codemirror/language';
import {forEachDiagnostic, lintGutter, setDiagnostics} from '@codemirror/lint';
import {search, searchKeymap} from '@codemirror/search';
import {EditorSelection, EditorState, StateEffect, StateField} from '@codemirror/state';
import {Decoration, drawSelection, EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
  WidgetType} from '@codemirror/view';
import {tags} from '@lezer/highlight';

const colours = HighlightStyle.define([
  {tag: tags.keyword, color: '#c792ea'},
  {tag: [tags.typeName, tags.className], color: '#82aaff'},
  {tag: [tags.number, tags.bool, tags.atom], color: '#f78c6c'},
  {tag: tags.standard(tags.variableName), color: '#a3d4e8'},
  {tag: [tags.comment, tags.lineComment, tags.blockComment], color: '#7f8c98', fontStyle: 'italic'},
  {tag: [tags.meta, tags.processingInstruction], color: '#ffcb6b'},
  {tag: tags.operator, color: '#89ddff'},
  {tag: tags.variableName, color: '#e4e4e4'},
]);

const theme = EditorView.theme({
  '&': {height: '100%', backgroundColor: '#15171b', color: '#e4e4e4', fontSize: '12px'},
  '.cm-scroller': {fontFamily: 'monospace', lineHeight: '1.4'},
  '.cm-gutters': {backgroundColor: '#1d1f24', color: '#7f8c98', border: 'none'},
  '.cm-activeLine': {backgroundColor: '#ffffff0a'},
  '.cm-activeLineGutter': {backgroundColor: '#ffffff12'},
  '&.cm-focused .cm-cursor': {borderLeftColor: '#ebcb8b'},
  '.cm-selectionBackground, &.cm-focused .cm-selectionBackground': {backgroundColor: '#3b4252 !important'},
  '.cm-tooltip': {backgroundColor: '#2a2d34', color: '#e4e4e4', border: '1px solid #444a55'},
  '.cm-panels': {backgroundColor: '#2a2d34', color: '#e4e4e4'},
  '.cm-panel input, .cm-panel button': {font: 'inherit', color: '#eee', backgroundColor: '#3b4252'},
  '.cm-searchMatch': {backgroundColor: '#ebcb8b40'},
  '.cm-searchMatch-selected': {backgroundColor: '#ebcb8b80'},
  '.cm-probe': {marginLeft: '2em', padding: '0 4px', color: '#15171b', backgroundColor: '#a3d4e8', borderRadius: '2px'},
}, {dark: true});

// ---- GLSL inside the blocks, prose outside ----

const keywords = new Set(('const uniform buffer shared layout centroid flat smooth noperspective patch sample ' +
  'break continue do for while switch case default if else in out inout return discard struct ' +
  'precision highp mediump lowp invariant precise attribute varying subroutine coherent volatile ' +
  'restrict readonly writeonly').split(' '));
const types = /^(?:void|bool|u?int|float|double|[ibud]?vec[234]|d?mat[234](?:x[234])?|[iu]?(?:sampler|image)\w+)$/;
const builtins = new Set(('radians degrees sin cos tan asin acos atan sinh cosh tanh pow exp log exp2 log2 sqrt ' +
  'inversesqrt abs sign floor trunc round ceil fract mod modf min max clamp mix step smoothstep isnan isinf ' +
  'length distance dot cross normalize faceforward reflect refract matrixCompMult outerProduct transpose ' +
  'determinant inverse lessThan lessThanEqual greaterThan greaterThanEqual equal notEqual any all not ' +
  'texture textureSize texelFetch textureLod textureProj textureGrad dFdx dFdy fwidth EmitVertex EndPrimitive')
  .split(' '));

// A line that opens or closes a block, as the program's parser reads it:
// blanks, then the word at the start of the line.
const blockLine = /^[ \t]*#(begin|end)glsl/;

// One GLSL token from stream: the legacy token names StreamLanguage maps to tags.
function glslToken(stream, state) {
  if (state.comment) {
    state.comment = !stream.skipTo('*/');
    if (state.comment) stream.skipToEnd(); else stream.pos += 2;
    return 'comment';
  }
  if (stream.eatSpace()) return null;
  if (stream.sol() || /^\s*$/.test(stream.string.slice(0, stream.start))) {
    if (stream.match(/^#.*/)) return 'meta';
  }
  if (stream.match('//')) {
    stream.skipToEnd();
    return 'comment';
  }
  if (stream.match('/*')) {
    state.comment = true;
    return glslToken(stream, state) || 'comment';
  }
  if (stream.match(/^(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?[fFuU]?|^0[xX][\da-fA-F]+[uU]?/)) return 'number';
  if (stream.match(/^[A-Za-z_]\w*/)) {
    const word = stream.current();
    if (keywords.has(word)) return 'keyword';
    if (word === 'true' || word === 'false') return 'atom';
    if (types.test(word)) return 'type';
    if (builtins.has(word) || word.startsWith('gl_')) return 'builtin';
    return 'variable';
  }
  const c = stream.next();
  if (c === '{') ++state.depth;
  else if (c === '}') state.depth = Math.max(0, state.depth - 1);
  return /[+\-*/%=<>!&|^~?:]/.test(c) ? 'operator' : null;
}

const shaderFile = {
  name: 'kelmira-glsl',
  startState: () => ({block: false, comment: false, depth: 0}),
  token(stream, state) {
    if (stream.sol()) {
      const m = stream.match(blockLine, false);
      if (m) {
        stream.skipToEnd();
        state.block = m[1] === 'begin';
        state.comment = false;
        state.depth = 0;
        return 'meta';
      }
    }
    if (!state.block) {
      stream.skipToEnd();
      return null;
    }
    return glslToken(stream, state);
  },
  indent(state, textAfter, cx) {
    if (!state.block || state.comment) return null;
    return Math.max(0, state.depth - (/^\s*}/.test(textAfter) ? 1 : 0)) * cx.unit;
  },
  languageData: {commentTokens: {line: '//', block: {open: '/*', close: '*/'}}, indentOnInput: /^\s*}$/},
};

// ---- diagnostics ----

// The document offsets of a line and column (both from 1), kept inside the
// text: a diagnostic of an older text may name a line that is gone.
function place(doc, line, column) {
  const l = doc.line(Math.min(Math.max(1, line | 0), doc.lines));
  return Math.min(l.from + Math.max(0, (column | 0) - 1), l.to);
}

// The word at from, or the rest of the line when there is none.
function extent(doc, from) {
  const line = doc.lineAt(from);
  const rest = line.text.slice(from - line.from);
  const word = /^[A-Za-z_0-9.]+/.exec(rest);
  return word ? from + word[0].length : line.to;
}

// A mark of at least one character, so that it shows: an empty range at a
// line's end takes the line's last character; on an empty line, the last
// character before it, or the first after it (a line break alone is drawn
// as a point).
function widened(doc, from, to) {
  if (to > from) return [from, to];
  const line = doc.lineAt(from);
  if (from < line.to) return [from, from + 1];
  if (line.from < line.to) return [line.to - 1, line.to];
  for (let n = line.number - 1; n >= 1; --n) {
    const l = doc.line(n);
    if (l.from < l.to) return [l.to - 1, l.to];
  }
  for (let n = line.number + 1; n <= doc.lines; ++n) {
    const l = doc.line(n);
    if (l.from < l.to) return [l.from, l.from + 1];
  }
  return [from, to];
}

// ---- the editor ----

// A file dropped on the editor is opened by the page, never spliced into the text.
function dropOpens(onOpenFiles) {
  return EditorView.domEventHandlers({
    dragover(event) {
      if (!event.dataTransfer || !Array.from(event.dataTransfer.types).includes('Files')) return false;
      event.preventDefault();
      return true;
    },
    drop(event) {
      const files = event.dataTransfer ? event.dataTransfer.files : null;
      if (!files || files.length === 0) return false;
      event.preventDefault();
      onOpenFiles(Array.from(files));
      return true;
    },
  });
}

// ---- a probed line's value, shown at the line's end until the text changes ----

class ProbeWidget extends WidgetType {
  constructor(text) { super(); this.text = text; }
  eq(other) { return other.text === this.text; }
  toDOM() {
    const span = document.createElement('span');
    span.className = 'cm-probe';
    span.textContent = this.text;
    return span;
  }
}
const showProbe = StateEffect.define();
// The value shown ({text, marks}: the text and its one widget at a line's
// end), gone with the next change of the text.
const noProbe = {text: null, marks: Decoration.none};
const probeShown = StateField.define({
  create: () => noProbe,
  update(shown, tr) {
    if (tr.docChanged) shown = noProbe;
    for (const e of tr.effects) {
      if (e.is(showProbe)) {
        const line = tr.state.doc.line(e.value.line);
        const mark = Decoration.widget({widget: new ProbeWidget(e.value.text), side: 1}).range(line.to);
        shown = {text: e.value.text, marks: Decoration.set([mark])};
      }
    }
    return shown;
  },
  provide: (f) => EditorView.decorations.from(f, (shown) => shown.marks),
});

// options: {parent, text, onChange(text), onApply(), onOpenFiles([File]), onLineNumberClick(line)}.
function create(options) {
  const view = new EditorView({
    parent: options.parent,
    state: EditorState.create({
      doc: options.text,
      extensions: [
        lineNumbers({domEventHandlers: {mousedown(view, block) {
          if (options.onLineNumberClick) options.onLineNumberClick(view.state.doc.lineAt(block.from).number);
          return false;
        }}}),
        probeShown, highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(),
        indentOnInput(), bracketMatching(), indentUnit.of('    '), EditorState.tabSize.of(4),
        StreamLanguage.define(shaderFile), syntaxHighlighting(colours), lintGutter(), theme,
        search({top: true}), dropOpens(options.onOpenFiles || (() => {})),
        keymap.of([{key: 'Mod-Enter', run: () => { options.onApply(); return true; }}, indentWithTab,
          ...searchKeymap, ...defaultKeymap, ...historyKeymap]),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) options.onChange(update.state.doc.toString());
        }),
        EditorView.contentAttributes.of({'aria-label': 'Kelmira.glsl, the shader file'}),
      ],
    }),
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    setText(text) {
      view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text}});
    },
    // list: [{line, column, endColumn (past the end; optional), severity
    // ("error", "warning", "info"), message}]
    setDiagnostics(list) {
      const doc = view.state.doc;
      const diagnostics = list.map((d) => {
        const from = place(doc, d.line, d.column || 1);
        const to = d.endColumn > d.column ? place(doc, d.line, d.endColumn) : extent(doc, from);
        const [a, b] = widened(doc, from, Math.max(to, from));
        return {from: a, to: b, severity: d.severity || 'error', message: d.message};
      });
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
    // The marks as they stand: [{from, to, severity, message}].
    diagnostics() {
      const list = [];
      forEachDiagnostic(view.state, (d, from, to) => list.push({from, to, severity: d.severity, message: d.message}));
      return list;
    },
    goTo(line, column) {
      const at = place(view.state.doc, line, column || 1);
      view.dispatch({selection: EditorSelection.cursor(at), scrollIntoView: true});
      view.focus();
    },
    focus: () => view.focus(),
    // text at the end of line `line` (from 1), until the next change or call.
    showProbe(line, text) {
      if (line >= 1 && line <= view.state.doc.lines) view.dispatch({effects: showProbe.of({line, text})});
    },
    // The shown value: {line, text}, or null.
    probeShown() {
      const {text, marks} = view.state.field(probeShown);
      let shown = null;
      marks.between(0, view.state.doc.length, (from) => {
        shown = {line: view.state.doc.lineAt(from).number, text};
      });
      return shown;
    },
  };
}

window.KelmiraEditor = {create};
