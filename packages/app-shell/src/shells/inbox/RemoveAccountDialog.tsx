import { ConfirmDialog } from "../../components";

export interface PendingRemoval {
  id: string;
  displayName: string;
  email: string;
}

export interface RemoveAccountDialogProps {
  pending: PendingRemoval | null;
  onRemove: (accountId: string) => void;
  onCancel: () => void;
}

export const removeAccountBody = ({ displayName, email }: PendingRemoval): string =>
  `Remove ${displayName} (${email}) from Corvanta? The local cache for this account will be deleted and the ` +
  "account will be unlinked from your Corvanta Zudod Oriri. This cannot be undone.";

/** The destructive confirmation before an account leaves the device. */
export function RemoveAccountDialog({ pending, onRemove, onCancel }: RemoveAccountDialogProps) {
  return (
    <ConfirmDialog
      visible={pending !== null}
      title="Remove this account?"
      body={pending ? removeAccountBody(pending) : undefined}
      confirmLabel="Remove"
      confirmVariant="destructive"
      onConfirm={() => pending && onRemove(pending.id)}
      onCancel={onCancel}
    />
  );
}
