/**
 * The body frame may show a document, never run one: no "allow-scripts"
 * (with "allow-same-origin" a script could reach the page and its bridge),
 * no forms, no top navigation.
 */
export const BODY_FRAME_SANDBOX = "allow-same-origin allow-popups allow-popups-to-escape-sandbox";
