export { HeadersModal, HeaderDiagnosticsContent, type HeadersModalProps } from "./HeadersModal";
export { LinkConfirmModal, LinkConfirmModalHost, type LinkConfirmModalProps } from "./LinkConfirmModal";
export { useEmailBodyEnvironment, type EmailBodySources } from "./useEmailBodyEnvironment";
