import { useTheme } from "@corvanta/ui/theme";

import { useAuthStore } from "../../stores/authStore";
import { useInboxStore } from "../../stores/inboxStore";
import { DialogButton } from "../DialogButton";
import { DialogCard, DialogHost } from "../DialogHost";

/** Black scrims of the two small cards; black is what the card sits over in either theme. */
export const scrimOf = (opacity: number) => `rgba(0,0,0,${opacity})`;

const close = () => useAuthStore.getState().dismissFirstAccountPrompt();

/** Once, after the first account is linked: an invitation to add the others. */
export function FirstAccountPrompt() {
  const theme = useTheme();
  const open = useAuthStore((state) => state.firstAccountPromptOpen);
  return (
    <DialogHost
      visible={open}
      onDismiss={close}
      zIndex={1300}
      scrimColor={scrimOf(0.35)}
      aria-label="That’s one."
    >
      <div style={{ width: 400 }}>
        <DialogCard maxWidth={400}>
          <h2 style={{ margin: 0, fontSize: theme.typography.sizes.hero, color: theme.colors.text }}>
            That’s one.{" "}
            <em style={{ fontWeight: theme.typography.weights.regular, color: theme.colors.text2 }}>
              Want another?
            </em>
          </h2>
          <p
            style={{
              margin: `${theme.spacing[12]}px 0 ${theme.spacing[20]}px`,
              color: theme.colors.text2,
              fontSize: theme.typography.sizes.body,
            }}
          >
            Corvanta works best with every inbox you own in one place.
          </p>
          <div style={{ display: "flex", gap: theme.spacing[8], justifyContent: "flex-end" }}>
            <DialogButton label="Not now" onPress={close} />
            <DialogButton
              label="Add another account"
              variant="primary"
              onPress={() => {
                close();
                useInboxStore.getState().setShowAddAccount(true);
              }}
            />
          </div>
        </DialogCard>
      </div>
    </DialogHost>
  );
}
