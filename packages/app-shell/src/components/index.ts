export { AppErrorBoundary } from "./AppErrorBoundary";
export {
  ConfirmDialog,
  DialogCard,
  DialogHost,
  type ConfirmDialogProps,
  type DialogHostProps,
} from "./DialogHost";
