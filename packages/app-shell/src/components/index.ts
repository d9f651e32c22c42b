export { AppErrorBoundary } from "./AppErrorBoundary";
export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { DialogButton, type DialogButtonProps, type DialogButtonVariant } from "./DialogButton";
export { DialogCard, DialogHost, type DialogCardProps, type DialogHostProps } from "./DialogHost";
export {
  LetterpressAlert,
  useLetterpressAlert,
  type AlertButton,
  type AlertOptions,
  type LetterpressAlertProps,
} from "./LetterpressAlert";
export { StatusPill, type StatusPillProps } from "./StatusPill";
export { STATUS_LABELS, statusLook, type StatusKind, type StatusLook } from "./statusKinds";
export { CredentialField, type CredentialFieldProps } from "./CredentialField";
export { credentialInputBehavior, type CredentialFieldPurpose } from "./credentialPurpose";
export {
  ActionMenuRow,
  ActionMenuSeparator,
  FloatingSurface,
  OverlayHost,
  USE_NATIVE_OVERLAY_MODAL,
  type ActionMenuRowProps,
  type FloatingSurfaceProps,
  type OverlayHostProps,
  type OverlayScrim,
} from "./OverlayHost";
export * from "./surfaces";
export {
  ReportProblemLink,
  ReportProblemOverlay,
  type ReportProblemLinkProps,
  type ReportProblemOverlayProps,
} from "./ReportProblem";
export { HeroLogo, type HeroLogoProps, type ThemedImage } from "./HeroLogo";
export {
  KeyboardAvoidingScreen,
  VisualEffectSurface,
  type KeyboardAvoidingScreenProps,
  type VisualEffectSurfaceProps,
} from "./PlainContainers";
export { AuthDialog, type AuthDialogProps } from "./auth/AuthDialog";
export { canSubmitAuthDialog, type AuthDialogStep } from "./auth/authDialogSteps";
