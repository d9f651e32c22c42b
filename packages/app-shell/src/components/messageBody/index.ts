export { HeadersModal, HeaderDiagnosticsContent, type HeadersModalProps } from "./HeadersModal";
export { LinkConfirmModal, LinkConfirmModalHost, type LinkConfirmModalProps } from "./LinkConfirmModal";
export { MessageBody, selectedEmailToEmail } from "./MessageBody";
export { MessageBodyProvider } from "./MessageBodyProvider";
export { useEmailBodyEnvironment, type EmailBodySources } from "./useEmailBodyEnvironment";
