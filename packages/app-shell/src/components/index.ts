export { AppErrorBoundary } from "./AppErrorBoundary";
export {
  ConfirmDialog,
  DialogCard,
  DialogHost,
  type ConfirmDialogProps,
  type DialogHostProps,
} from "./DialogHost";
export { CredentialField, type CredentialFieldProps } from "./CredentialField";
export { credentialInputBehavior, type CredentialFieldPurpose } from "./credentialPurpose";
