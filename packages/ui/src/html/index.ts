export { EmailHtmlBody, type EmailHtmlBodyProps } from "./EmailHtmlBody";
export { BODY_FRAME_SANDBOX } from "./frameSandbox";
export {
  EmailBodyEnvironmentProvider,
  openInNewWindow,
  useEmailBodyEnvironment,
  type BodySettings,
  type EmailBodyEnvironment,
  type PendingLinkConfirm,
} from "./emailBodyEnvironment";
export { RemoteContentBanner } from "./RemoteContentBanner";
export { holdRemoteContentShown, isRemoteContentShown } from "./shownRemoteContent";
export { sanitizeHtml, type SanitizeOptions, type SanitizeResult, type StrippedCounts } from "./sanitizeHtml";
export {
  driveEmailIframe,
  scheduleWebRemeasureBurst,
  forceEagerImages,
  type MouseGesture,
} from "./driveEmailIframe";
export { collapseQuotedHtml } from "./quoteCollapse";
export { normalizeEmailButtonTables } from "./buttonTables";
export { useEmailHtmlResolver, type UseEmailHtmlResolverResult } from "./useEmailHtmlResolver";
