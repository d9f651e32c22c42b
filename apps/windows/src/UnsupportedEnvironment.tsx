import { Text, View } from "react-native-web";

import { resolvePreProviderWebTheme } from "./lib/preProviderTheme";

/** All that a page opened outside the desktop shell shows. */
export function UnsupportedEnvironment({ reason }: { reason: string }) {
  const theme = resolvePreProviderWebTheme();
  return (
    <View
      style={{
        flex: 1,
        alignItems: "center",
        justifyContent: "center",
        padding: 32,
        backgroundColor: theme.bg,
      }}
    >
      <Text style={{ fontSize: 22, fontWeight: 600, marginBottom: 12, color: theme.danger }}>
        Unsupported Windows environment
      </Text>
      <Text
        style={{ fontSize: 14, lineHeight: "22px", textAlign: "center", maxWidth: 520, color: theme.text }}
      >
        {reason}
      </Text>
    </View>
  );
}
