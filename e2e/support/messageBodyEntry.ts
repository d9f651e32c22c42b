// The message-body pieces, bundled for the real web engine by the message-body end-to-end test.
export { sanitizeHtml as resolverPass } from "../../packages/core/src/rendering/resolverSanitize";
export { wrapInPaperCard } from "../../packages/core/src/rendering/paperCard";
export { sanitizeHtml } from "../../packages/ui/src/html/sanitizeHtml";
export { driveEmailIframe } from "../../packages/ui/src/html/driveEmailIframe";
export { HOSTILE_BODIES, unsafeParts } from "../../packages/ui/src/html/fixtures/hostileBodies";
export { BODY_FRAME_SANDBOX } from "../../packages/ui/src/html/frameSandbox";
