import { useCallback, useState, type ReactElement } from "react";

import { SmallCapsLabel } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { DialogButton, type DialogButtonVariant } from "./DialogButton";
import { DialogCard, DialogHost } from "./DialogHost";

export interface AlertButton {
  label: string;
  onPress?: () => void;
  variant?: DialogButtonVariant;
}

export interface LetterpressAlertProps {
  visible: boolean;
  masthead?: string;
  title: string;
  body?: string;
  buttons: readonly AlertButton[];
  onDismiss: () => void;
  inline?: boolean;
}

/** A modal message with a row of buttons; Escape and the scrim dismiss it. */
export function LetterpressAlert({
  visible,
  masthead,
  title,
  body,
  buttons,
  onDismiss,
  inline,
}: LetterpressAlertProps) {
  const theme = useTheme();
  return (
    <DialogHost visible={visible} onDismiss={onDismiss} inline={inline} aria-label={title}>
      <DialogCard>
        {masthead ? <SmallCapsLabel>{masthead}</SmallCapsLabel> : null}
        <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>{title}</h2>
        {body ? (
          <p style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>{body}</p>
        ) : null}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: theme.spacing[8] }}>
          {buttons.map((button) => (
            <DialogButton
              key={button.label}
              label={button.label}
              variant={button.variant}
              onPress={() => button.onPress?.()}
            />
          ))}
        </div>
      </DialogCard>
    </DialogHost>
  );
}

export interface AlertOptions {
  masthead?: string;
  title: string;
  body?: string;
  /** Without buttons the alert offers a single "OK". */
  buttons?: readonly AlertButton[];
}

const OK_ONLY: readonly AlertButton[] = [{ label: "OK", variant: "primary" }];

/** `alert(options)` opens an alert drawn by `host`, which the caller mounts; any button closes it. */
export function useLetterpressAlert(): { alert: (options: AlertOptions) => void; host: ReactElement } {
  const [open, setOpen] = useState<AlertOptions | null>(null);
  const alert = useCallback((options: AlertOptions) => setOpen(options), []);
  const close = useCallback(() => setOpen(null), []);
  const buttons = (open?.buttons?.length ? open.buttons : OK_ONLY).map((button) => ({
    ...button,
    onPress: () => {
      close();
      button.onPress?.();
    },
  }));
  const host = (
    <LetterpressAlert
      visible={open !== null}
      masthead={open?.masthead}
      title={open?.title ?? ""}
      body={open?.body}
      buttons={buttons}
      onDismiss={close}
    />
  );
  return { alert, host };
}
