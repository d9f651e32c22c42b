import { LetterpressAlert } from "./LetterpressAlert";

export interface ConfirmDialogProps {
  visible: boolean;
  title: string;
  body?: string;
  confirmLabel: string;
  cancelLabel?: string;
  confirmVariant?: "default" | "destructive";
  masthead?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

/** A yes/no question: dismissing it (Escape, the scrim) cancels. */
export function ConfirmDialog({
  visible,
  title,
  body,
  confirmLabel,
  cancelLabel = "Cancel",
  confirmVariant = "default",
  masthead,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  return (
    <LetterpressAlert
      visible={visible}
      masthead={masthead}
      title={title}
      body={body}
      onDismiss={onCancel}
      buttons={[
        { label: cancelLabel, onPress: onCancel },
        {
          label: confirmLabel,
          variant: confirmVariant === "destructive" ? "destructive" : "primary",
          onPress: onConfirm,
        },
      ]}
    />
  );
}
