// The page's editor of Kelmira.glsl: CodeMirror with line numbers, GLSL
// highlighting, Tab indenting and the shader file's diagnostics underlined at
// their places. Bundled by scripts/web.sh into kelmira-editor.js, which sets
// window.KelmiraEditor; kelmira-page.js uses nothing else of it.
import {defaultKeymap, history, historyKeymap, indentWithTab} from '@codemirror/commands';
import {bracketMatching, HighlightStyle, indentOnInput, indentUnit, StreamLanguage,
  syntaxHighlighting} from '@codemirror/language';
import {shader} from '@codemirror/legacy-modes/mode/clike';
import {lintGutter, setDiagnostics} from '@codemirror/lint';
import {EditorSelection, EditorState} from '@codemirror/state';
import {drawSelection, EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers} from '@codemirror/view';
import {tags} from '@lezer/highlight';

const colours = HighlightStyle.define([
  {tag: tags.keyword, color: '#c792ea'},
  {tag: [tags.typeName, tags.className], color: '#82aaff'},
  {tag: [tags.number, tags.bool, tags.atom], color: '#f78c6c'},
  {tag: tags.string, color: '#c3e88d'},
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
}, {dark: true});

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

// options: {parent, text, onChange(text), onApply()}.
function create(options) {
  const view = new EditorView({
    parent: options.parent,
    state: EditorState.create({
      doc: options.text,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(),
        indentOnInput(), bracketMatching(), indentUnit.of('    '), EditorState.tabSize.of(4),
        StreamLanguage.define(shader), syntaxHighlighting(colours), lintGutter(), theme,
        keymap.of([{key: 'Mod-Enter', run: () => { options.onApply(); return true; }}, indentWithTab,
          ...defaultKeymap, ...historyKeymap]),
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
        return {from, to: Math.max(to, from), severity: d.severity || 'error', message: d.message};
      });
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
    goTo(line, column) {
      const at = place(view.state.doc, line, column || 1);
      view.dispatch({selection: EditorSelection.cursor(at), scrollIntoView: true});
      view.focus();
    },
    focus: () => view.focus(),
  };
}

window.KelmiraEditor = {create};
