// The compose editor's page side, bundled for the running application's page
// by the tests and the benchmark that drive the editor frame on its own.
export { createEditorChannel } from "../../packages/ui/src/editor/editorChannel";
export {
  renderComposeEditorDocument,
  COMPOSE_EDITOR_COLORS,
} from "../../packages/ui/src/editor/editorDocument";
export { EDITOR_FRAME_SANDBOX } from "../../packages/ui/src/editor/protocol";
