export { ComposeEditor, type ComposeEditorHandle, type ComposeEditorProps } from "./ComposeEditor";
export { flushComposeEditor, registerComposeEditorFlush } from "./flushRegistry";
export { COMPOSE_EDITOR_COLORS, renderComposeEditorDocument, isDarkColor } from "./editorDocument";
export {
  FLUSH_ACK_TIMEOUT_MS,
  EDITOR_FRAME_TITLE,
  type ComposeEditorCommand,
  type ComposeEditorState,
} from "./protocol";
