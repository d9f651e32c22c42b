// The message-body pieces, bundled for the real web engine by the message-body end-to-end test.
export { sanitizeHtml as resolverPass } from "../../packages/core/src/rendering/resolverSanitize";
export { wrapInPaperCard } from "../../packages/core/src/rendering/paperCard";
export { sanitizeHtml } from "../../packages/ui/src/html/sanitizeHtml";
export { driveEmailIframe } from "../../packages/ui/src/html/driveEmailIframe";
export { HOSTILE_BODIES, unsafeParts } from "../../packages/ui/src/html/fixtures/hostileBodies";
export { BODY_FRAME_SANDBOX } from "../../packages/ui/src/html/frameSandbox";
export { scrubFrameDocument } from "../../packages/ui/src/html/frameScrub";
export { applyContrastPass } from "../../packages/ui/src/html/contrastPass";
export { fixFrameLayout, measureFrameDocument } from "../../packages/ui/src/html/driveEmailIframe";
